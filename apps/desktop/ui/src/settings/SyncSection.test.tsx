import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeHost } from "../bridge/testing/fakeHost";
import { advanceTime, useFakeClock } from "../testing/fakeClock";
import { type Rendered, render, settle } from "../testing/render";
import { typeInto } from "../testing/userInput";
import { SyncProvider } from "../sync/SyncProvider";
import type { SyncStore } from "../sync/syncStore";
import { detachedSyncStore } from "../sync/testing/detachedSyncStore";
import { SettingsView, type SettingsViewProps } from "./SettingsView";

const SECRET = "s3cret-access-KEY-value";
const PASSPHRASE = "tr0ub4dor&3";
const QR = "velmora-pair:eyJtYXN0ZXJLZXkiOiJhYmMifQ";
const CONFIG = '{\n  "bucket": "notes-bucket",\n  "account_id": "acct",\n  "access_key_id": "AKID",\n  "secret_key": "' + SECRET + '"\n}';

let host: FakeHost;
let uninstall: () => void;
let view: Rendered | null = null;
let sync: SyncStore;
let consoleSpies: ReturnType<typeof vi.spyOn>[];

beforeEach(() => {
  useFakeClock(Date.parse("2026-03-02T09:00:00Z"));
  localStorage.clear();
  host = new FakeHost();
  host.fs.mkdirp("/vault/.velmora");
  host.handle("vault_size", () => ({ bytes: 2048, files: 3 }));
  host.handle("cancel_pairing", () => null);
  uninstall = host.install();
  consoleSpies = (["log", "info", "warn", "error", "debug"] as const).map((m) => vi.spyOn(console, m));
});

afterEach(() => {
  view?.unmount();
  view = null;
  uninstall();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function openSync(syncUnlocked = false) {
  const props: SettingsViewProps = {
    theme: "light",
    onThemeChange: () => {},
    vaultPath: "/vault",
    onDisconnect: () => {},
    profile: { name: "Ada", timezone: "UTC" },
    onSaveProfile: () => {},
  };
  sync = detachedSyncStore();
  view = await render(
    <SyncProvider vaultPath="/vault" store={sync}>
      <SettingsView {...props} />
    </SyncProvider>,
  );
  // The credential store remembered the key.
  if (syncUnlocked) await settle(() => host.emit("sync-keychain-status", { status: "unlocked" }));
  await settle();
  await section("sync");
}

const q = (selector: string) => document.body.querySelector(selector) as HTMLElement | null;
const text = () => q("[data-testid=settings-view]")?.textContent ?? "";
const section = (id: string) => settle(() => (q(`[data-section=${id}]`) as HTMLButtonElement).click());
const settled = async () => {
  for (let i = 0; i < 5; i++) await settle();
};
function button(label: string): HTMLButtonElement {
  const found = [...document.body.querySelectorAll("button")].find(
    (b) => b.textContent?.trim() === label || b.querySelector(".wizard-card-title")?.textContent === label,
  );
  if (!found) throw new Error(`no button ${label}`);
  return found;
}
const click = async (label: string) => {
  await settle(() => button(label).click());
  await settled();
};
/** The input of a wizard field by its label. */
const field = (label: string) =>
  [...document.body.querySelectorAll(".wizard-field")].find((f) => f.querySelector(".wizard-field-label")?.textContent === label)!.querySelector("input")!;

function expectNoSecretsLeaked() {
  for (const spy of consoleSpies) {
    const logged = JSON.stringify(spy.mock.calls);
    for (const secret of [SECRET, PASSPHRASE, QR]) expect(logged).not.toContain(secret);
  }
  const stored = JSON.stringify({ ...localStorage });
  for (const secret of [SECRET, PASSPHRASE, QR]) expect(stored).not.toContain(secret);
}

describe("the Sync section without settings", () => {
  it("opens on the chooser without Cancel", async () => {
    await openSync();
    expect(q("[data-testid=sync-setup-chooser]")).not.toBeNull();
    expect(text()).toContain("Set up cloud sync");
    expect(() => button("Cancel")).toThrow();
  });

  it("sets up a new bucket: checks each step, verifies the values as typed, saves 5 and 2 and unlocks", async () => {
    host.handle("validate_r2_config", ({ secretKey }) => {
      if (secretKey !== ` ${SECRET}`) throw "store: HTTP 403: LIST";
      return null;
    });
    host.handle("save_sync_config", ({ config }) => {
      host.fs.writeFile("/vault/.velmora/sync-config.json", JSON.stringify(config, null, 2));
      return null;
    });
    host.handle("unlock_sync", () => null);
    await openSync();
    await click("Set up a new R2 bucket");
    expect(text()).toContain("Before you start");
    await click("I have an account →");
    await click("Next →");
    expect(q(".wizard-error")?.textContent).toBe("Bucket name is required");
    await typeInto(field("Bucket name"), "  ");
    expect(q(".wizard-error")).toBeNull();
    await typeInto(field("Bucket name"), "notes-bucket");
    await click("Next →");
    expect(q(".wizard-error")?.textContent).toBe("Account ID is required");
    await typeInto(field("Account ID"), "acct");
    await click("Next →");
    expect(button("Verify & continue →").disabled).toBe(true);
    await typeInto(field("Access Key ID"), "AKID");
    await typeInto(field("Secret Access Key"), "   ");
    expect(button("Verify & continue →").disabled).toBe(true);
    await typeInto(field("Secret Access Key"), SECRET);
    expect(field("Secret Access Key").type).toBe("password");
    expect(field("Secret Access Key").autocomplete).toBe("off");
    await click("Verify & continue →");
    // The host's text as it stands, with what it means and what to check above it.
    expect(q(".wizard-error .explained-error-message")?.textContent).toBe("Wrong credentials · check Settings");
    expect(q(".wizard-error .explained-error-instruction")?.textContent).toContain("Check the Access Key ID and Secret Access Key");
    expect(q(".wizard-error .explained-error-detail")?.textContent).toBe("store: HTTP 403: LIST");
    await typeInto(field("Secret Access Key"), ` ${SECRET}`);
    await click("Verify & continue →");
    expect(host.callsOf("validate_r2_config").at(-1)).toEqual({ bucket: "notes-bucket", accountId: "acct", accessKeyId: "AKID", secretKey: ` ${SECRET}` });
    expect(text()).toContain("Set your vault passphrase");
    await typeInto(field("Passphrase"), PASSPHRASE);
    await typeInto(field("Confirm passphrase"), "   ");
    expect(button("Finish setup ✓").disabled).toBe(true);
    await typeInto(field("Confirm passphrase"), `${PASSPHRASE} `);
    await click("Finish setup ✓");
    expect(q(".wizard-error")?.textContent).toBe("Passphrases don't match");
    expect(host.callsOf("save_sync_config")).toEqual([]);
    await typeInto(field("Confirm passphrase"), PASSPHRASE);
    await click("Finish setup ✓");
    expect(host.callsOf("save_sync_config")).toEqual([
      {
        vaultPath: "/vault",
        config: { bucket: "notes-bucket", account_id: "acct", access_key_id: "AKID", secret_key: ` ${SECRET}`, poll_interval_secs: 5, watch_debounce_secs: 2 },
      },
    ]);
    expect(host.callsOf("unlock_sync")).toEqual([{ vaultPath: "/vault", passphrase: PASSPHRASE, remember: false }]);
    expect(sync.getState().unlocked).toBe(true);
    expect(q("[data-testid=sync-status]")?.textContent).toContain("Connected — notes-bucket");
    expect(document.body.innerHTML).not.toContain(SECRET);
    expectNoSecretsLeaked();
  });

  it("a failing save stops the sequence and shows the host's text", async () => {
    host.handle("validate_r2_config", () => null);
    host.handle("save_sync_config", () => {
      throw "Permission denied (os error 13)";
    });
    await openSync();
    await click("Set up a new R2 bucket");
    await click("I have an account →");
    await typeInto(field("Bucket name"), "b");
    await typeInto(field("Account ID"), "a");
    await click("Next →");
    await typeInto(field("Access Key ID"), "k");
    await typeInto(field("Secret Access Key"), "s");
    await click("Verify & continue →");
    await typeInto(field("Passphrase"), "p");
    await typeInto(field("Confirm passphrase"), "p");
    await click("Finish setup ✓");
    expect(q(".wizard-error")?.textContent).toBe("Permission denied (os error 13)");
    expect(host.callsOf("unlock_sync")).toEqual([]);
    expect(sync.getState().unlocked).toBe(false);
  });

  it("pairs with a configured device: checks the code, sends the token in upper case", async () => {
    host.handle("receive_pairing", ({ token }) => {
      if (token !== "A7K9QX") throw "Invalid pairing token.";
      host.fs.writeFile("/vault/.velmora/sync-config.json", CONFIG);
      return null;
    });
    await openSync();
    await click("Pair with existing device");
    await click("Next →");
    expect(q(".wizard-error")?.textContent).toBe("Device address is required");
    await typeInto(field("Device address"), "127.0.0.1");
    await typeInto(field("Token"), "a7k9q");
    expect(field("Token").value).toBe("A7K9Q");
    await click("Next →");
    expect(q(".wizard-error")?.textContent).toBe("Token must be 6 characters");
    await typeInto(field("Token"), "a7k9qx");
    await click("Next →");
    expect(q(".wizard-error")?.textContent).toBe("Address must be IP:PORT (e.g. 192.168.1.5:52341)");
    await typeInto(field("Device address"), "127.0.0.1:");
    await click("Next →");
    await typeInto(field("Passphrase"), PASSPHRASE);
    await typeInto(field("Confirm passphrase"), PASSPHRASE);
    await click("Connect ✓");
    expect(q(".wizard-error")?.textContent).toBe("Error: Invalid address format");
    await click("← Back");
    await typeInto(field("Device address"), "127.0.0.1:52341");
    await click("Next →");
    await typeInto(field("Passphrase"), PASSPHRASE);
    await typeInto(field("Confirm passphrase"), PASSPHRASE);
    await click("Connect ✓");
    expect(host.callsOf("receive_pairing")).toEqual([{ vaultPath: "/vault", ip: "127.0.0.1", port: 52341, token: "A7K9QX", passphrase: PASSPHRASE }]);
    expect(sync.getState().unlocked).toBe(true);
    expect(q("[data-testid=sync-status]")?.textContent).toContain("Connected — notes-bucket");
    expectNoSecretsLeaked();
  });
});

describe("the configured Sync section", () => {
  beforeEach(() => host.fs.writeFile("/vault/.velmora/sync-config.json", CONFIG));

  it("shows Locked until unlocked; the saved key, storage and danger zone only then; never the secret", async () => {
    host.handle("unlock_sync", ({ passphrase }) => {
      if (passphrase !== PASSPHRASE) throw "crypto: decryption failed — wrong passphrase?";
      return null;
    });
    await openSync();
    expect(q("[data-testid=sync-status]")?.textContent).toContain("Locked — notes-bucket");
    for (const title of ["Saved Key", "Storage", "Danger Zone"]) expect(q(`[aria-label="${title}"]`)).toBeNull();
    const passphrase = q(".sync-passphrase") as HTMLInputElement;
    expect(button("Unlock").disabled).toBe(true);
    await typeInto(passphrase, "nope");
    await click("Unlock");
    expect(q("[data-testid=unlock-error]")?.textContent).toBe("crypto: decryption failed — wrong passphrase?");
    expect(passphrase.value).toBe("nope");
    await typeInto(passphrase, PASSPHRASE);
    expect(q("[data-testid=unlock-error]")).toBeNull();
    await settle(() => (q(".sync-check input") as HTMLInputElement).click());
    await click("Unlock");
    expect(host.callsOf("unlock_sync").at(-1)).toEqual({ vaultPath: "/vault", passphrase: PASSPHRASE, remember: true });
    expect(passphrase.value).toBe("");
    expect((q(".sync-check input") as HTMLInputElement).checked).toBe(false);
    expect(sync.getState().unlocked).toBe(true);
    for (const title of ["Saved Key", "Storage", "Danger Zone"]) expect(q(`[aria-label="${title}"]`)).not.toBeNull();
    expect(document.body.innerHTML).not.toContain(SECRET);
    expectNoSecretsLeaked();
  });

  it("Forget locks; a failing forget shows the store's text", async () => {
    let fail = true;
    host.handle("forget_keychain_key", () => {
      if (fail) throw "the keyring is locked";
      return null;
    });
    await openSync(true);
    await click("Forget");
    expect(q("[data-testid=unlock-error]")?.textContent).toBe("the keyring is locked");
    expect(sync.getState().unlocked).toBe(true);
    fail = false;
    await click("Forget");
    expect(sync.getState().unlocked).toBe(false);
    expect(q("[data-testid=sync-status]")?.textContent).toContain("Locked — notes-bucket");
  });

  it("cleans up and resets the cloud, showing results and the host's texts", async () => {
    let gcFails = true;
    host.handle("gc_blobs", () => {
      if (gcFails) throw "store: HTTP 500: LIST";
      return { blobs_removed: 0, bytes_freed: 0 };
    });
    host.handle("reset_sync_cloud", () => ({ objects_removed: 9, uploaded: 4 }));
    await openSync(true);
    await click("Clean up");
    expect(q("[data-testid=cleanup-error]")?.textContent).toBe("store: HTTP 500: LIST");
    gcFails = false;
    await click("Clean up");
    expect(q("[data-testid=cleanup-result]")?.textContent).toBe("Done — 0 blobs removed, 0.0 MB freed");
    const confirm = q("input[placeholder='Type RESET to confirm']") as HTMLInputElement;
    for (const typed of ["reset", " RESET", "RESET "]) {
      await typeInto(confirm, typed);
      expect(button("Reset cloud").disabled).toBe(true);
    }
    await typeInto(confirm, "RESET");
    expect(button("Reset cloud").disabled).toBe(false);
    await click("Reset cloud");
    expect(q("[data-testid=reset-result]")?.textContent).toBe("Done — 9 objects removed, 4 files re-uploaded. Re-pair mobile now.");
    expect(confirm.value).toBe("");
  });

  it("a clean-up or reset on a bucket that is gone says what to check, with the host's text", async () => {
    host.handle("gc_blobs", () => {
      throw "store: HTTP 404: LIST";
    });
    host.handle("reset_sync_cloud", () => {
      throw "store: HTTP 404: LIST";
    });
    await openSync(true);
    await click("Clean up");
    await typeInto(q("input[placeholder='Type RESET to confirm']"), "RESET");
    await click("Reset cloud");
    for (const action of ["cleanup", "reset"]) {
      const shown = q(`[data-testid=${action}-error]`)!;
      expect(shown.querySelector(".explained-error-message")?.textContent).toBe("Bucket not found · check Settings");
      expect(shown.querySelector(".explained-error-instruction")?.textContent).toBe(
        "The bucket named in Settings → Sync does not exist for this account. Check the bucket name and the Account ID (Settings → Sync → Reconfigure), and that the API token has access to this bucket.",
      );
      expect(shown.querySelector(".explained-error-detail")?.textContent).toBe("store: HTTP 404: LIST");
    }
  });

  it("a bucket holding another vault is named so and leaves sync unlocked, so nothing asks for the passphrase", async () => {
    await openSync(true);
    await settle(() => host.emit("sync-poll-status", { status: "error", error: "crypto: decryption failed — data corrupted or wrong key" }));
    const status = q("[data-testid=sync-status]")!.textContent!;
    expect(status).toContain("Connected — notes-bucket");
    expect(status).toContain("Last sync failed · Bucket holds another vault · pair or choose another bucket");
    expect(status).toContain("This bucket holds another vault — pair with that device or choose another bucket");
    expect(status).not.toContain("Wrong passphrase");
    expect(sync.getState().unlocked).toBe(true);
  });

  it("while passes fail tells the last outcome and what to do; a clean-up or reset reports that sync works", async () => {
    const guard =
      "manifest: Remote bucket has no manifest shards but local sync state records 7 files. This would delete all local vault files. " +
      "If you are setting up a new bucket, reconfigure sync in Settings to reset sync state.";
    host.handle("gc_blobs", () => ({ blobs_removed: 0, bytes_freed: 0 }));
    host.handle("reset_sync_cloud", () => ({ objects_removed: 0, uploaded: 7 }));
    await openSync(true);
    await settle(() => host.emit("sync-poll-status", { status: "error", error: guard }));
    const status = q("[data-testid=sync-status]")!.textContent!;
    expect(status).toContain("Connected — notes-bucket");
    expect(status).not.toContain("Live sync active");
    expect(status).toContain("Last sync failed · Bucket is empty · sync paused to keep your notes");
    expect(status).toContain("reconfigure sync in Settings to reset sync state. To upload this vault to the bucket again, use Reset cloud sync");
    expect(q(".sync-status-detail")?.textContent).toBe(guard);
    await click("Clean up");
    expect(q("[data-testid=sync-status]")!.textContent).toContain("Live sync active");
    await settle(() => host.emit("sync-poll-status", { status: "error", error: guard }));
    expect(q("[data-testid=sync-status-failure]")).not.toBeNull();
    await typeInto(q("input[placeholder='Type RESET to confirm']"), "RESET");
    await click("Reset cloud");
    expect(q("[data-testid=sync-status-failure]")).toBeNull();
  });

  it("a pass that held paths tells that it completed, which paths it held and why, one per line, until a pass holds none", async () => {
    await openSync(true);
    const held = [
      {
        path: "notes/403-plan.md",
        error: "not found: content/sha256:4030000000000000000000000000000000000000000000000000000000000000 (path: notes/403-plan.md)",
      },
      { path: "notes/new.md", error: "io: a folder stands where a synced file goes (path: notes/new.md)" },
    ];
    await settle(() =>
      host.emit("sync-poll-status", { status: "success", result: { uploaded: 0, downloaded: 0, conflicts: [], deleted_local: 0, deleted_remote: 0, held } }),
    );
    const status = q("[data-testid=sync-status]")!.textContent!;
    expect(status).toContain("Last sync completed · 2 files not synced");
    expect(status).not.toContain("failed");
    expect(status).not.toContain("click");
    expect(status).toContain("Its content is missing from the bucket.");
    expect(status).toContain("Move or rename it");
    expect(status).not.toContain("Wrong credentials");
    expect(q(".sync-status-dot--held")).not.toBeNull();
    expect([...document.querySelectorAll(".sync-status-detail-line")].map((line) => line.textContent)).toEqual(
      held.map((h) => `${h.path}: ${h.error}`),
    );
    await settle(() =>
      host.emit("sync-poll-status", { status: "success", result: { uploaded: 0, downloaded: 0, conflicts: [], deleted_local: 0, deleted_remote: 0 } }),
    );
    expect(q("[data-testid=sync-status-failure]")).toBeNull();
  });

  it("Reconfigure starts the wizard at the chooser; its Cancel returns", async () => {
    await openSync(true);
    await click("Reconfigure");
    expect(q("[data-testid=sync-setup-chooser]")).not.toBeNull();
    await click("Cancel");
    expect(q("[data-testid=sync-status]")).not.toBeNull();
  });
});

describe("the pairing offer", () => {
  beforeEach(() => {
    host.fs.writeFile("/vault/.velmora/sync-config.json", CONFIG);
    host.handle("generate_pairing_payload", () => ({ qr_data: QR, token: "K3Y9ZQ", ip: "192.168.1.5", port: 52341 }));
  });

  it("counts down from 10:00, survives a section switch and closes itself at the end", async () => {
    await openSync(true);
    await click("Show pairing code");
    expect(q("[data-testid=pairing-token]")?.textContent).toBe("K3Y9ZQ");
    expect(q("[data-testid=pairing-address]")?.textContent).toBe("192.168.1.5:52341");
    expect(q("[data-testid=pairing-countdown]")?.textContent).toBe("10:00");
    const qr = q("[data-testid=pairing-qr]")!;
    expect(qr.tagName.toLowerCase()).toBe("svg");
    expect(qr.getAttribute("width")).toBe("256");
    expect(document.head.querySelector("style")).toBeNull();
    await advanceTime(541_000);
    expect(q("[data-testid=pairing-countdown]")?.textContent).toBe("0:59");
    expect(q("[data-testid=pairing-countdown]")?.classList.contains("sync-warning")).toBe(true);
    await section("profile");
    await advanceTime(30_000);
    await section("sync");
    expect(q("[data-testid=pairing-countdown]")?.textContent).toBe("0:29");
    const cancelsBefore = host.callsOf("cancel_pairing").length;
    await advanceTime(29_000);
    await settled();
    expect(q("[data-testid=pairing-offer]")).toBeNull();
    expect(host.callsOf("cancel_pairing").length).toBe(cancelsBefore + 1);
    expect(document.body.innerHTML).not.toContain("K3Y9ZQ");
    expect(q("[data-testid=pairing-offer-end]")?.textContent).toBe("That pairing code expired. Show a new one to pair another device.");
    expectNoSecretsLeaked();
  });

  it("a code the other device received leaves the screen, which says so; another offer's news changes nothing", async () => {
    await openSync(true);
    await click("Show pairing code");
    await settle(() => host.emit("pairing-offer-status", { status: "received", token: "OLD222" }));
    expect(q("[data-testid=pairing-token]")?.textContent).toBe("K3Y9ZQ");
    const cancelsBefore = host.callsOf("cancel_pairing").length;
    await settle(() => host.emit("pairing-offer-status", { status: "received", token: "K3Y9ZQ" }));
    await settled();
    expect(q("[data-testid=pairing-offer]")).toBeNull();
    expect(document.body.innerHTML).not.toContain("K3Y9ZQ");
    expect(q("[data-testid=pairing-offer-end]")?.textContent).toBe(
      "Pairing code received — the other device now has this vault's sync settings.",
    );
    expect(host.callsOf("cancel_pairing").length).toBe(cancelsBefore + 1);
    // A new offer starts afresh; one used up by wrong codes says it can no longer be used.
    await click("Show pairing code");
    expect(q("[data-testid=pairing-offer-end]")).toBeNull();
    await settle(() => host.emit("pairing-offer-status", { status: "closed", token: "K3Y9ZQ" }));
    await settled();
    expect(q("[data-testid=pairing-offer]")).toBeNull();
    expect(q("[data-testid=pairing-offer-end]")?.textContent).toBe("That pairing code can no longer be used. Show a new one to pair another device.");
  });

  it("Close and the closing of Settings cancel the offer; a failed Regenerate leaves it closed", async () => {
    await openSync(true);
    await click("Show pairing code");
    await click("Close");
    expect(q("[data-testid=pairing-offer]")).toBeNull();
    expect(host.callsOf("cancel_pairing")).toHaveLength(1);
    await click("Show pairing code");
    host.handle("generate_pairing_payload", () => {
      throw "Unlock sync first before pairing.";
    });
    await click("Regenerate");
    expect(q("[data-testid=pairing-offer]")).toBeNull();
    expect(q("[data-testid=pairing-error]")?.textContent).toBe("Unlock sync first before pairing.");
    expect(document.body.innerHTML).not.toContain(QR);
    const before = host.callsOf("cancel_pairing").length;
    view!.unmount();
    view = null;
    expect(host.callsOf("cancel_pairing").length).toBe(before + 1);
  });

  it("while locked shows the host's refusal above the button and opens nothing", async () => {
    host.handle("generate_pairing_payload", () => {
      throw "Unlock sync first before pairing.";
    });
    await openSync(false);
    await click("Show pairing code");
    expect(q("[data-testid=pairing-error]")?.textContent).toBe("Unlock sync first before pairing.");
    expect(q("[data-testid=pairing-offer]")).toBeNull();
  });
});
