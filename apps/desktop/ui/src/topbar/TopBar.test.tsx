import { afterEach, describe, expect, it, vi } from "vitest";
import type { FakeHost } from "../bridge/testing/fakeHost";
import type { SyncPollStatus, SyncResult } from "../bridge/hostCommands";
import { type Rendered, settle } from "../testing/render";
import { keyDown, typeInto } from "../testing/userInput";
import { advanceTime, fakeClockPerTest } from "../testing/fakeClock";
import { mountView } from "../testing/vaultView";
import type { SyncStore } from "../sync/syncStore";
import type { VaultStore } from "../vault/store/vaultStore";
import type { MemoryVault } from "../vault/testing/memoryVault";
import { insightFile } from "../vault/testing/storeHarness";
import { TopBar } from "./TopBar";

const START = Date.parse("2026-03-02T09:05:00Z");
const PASSPHRASE = "correct horse battery";

let host: FakeHost;
let view: Rendered;
let store: VaultStore;
let vault: MemoryVault;
let sync: SyncStore;

fakeClockPerTest(START);

afterEach(() => {
  vi.restoreAllMocks();
});

const bar = (
  <TopBar theme="light" onThemeToggle={() => {}} knowledgePanelOpen={false} onKnowledgeToggle={() => {}} />
);

async function mount(unlocked = true) {
  ({ view, store, host, vault, sync } = await mountView(bar, (_, h) => {
    h.handle("trigger_sync", () => null);
    h.handle("unlock_sync", () => null);
  }));
  if (unlocked) await settle(() => sync.actions.unlock("pw", false));
}

const q = (selector: string) => document.body.querySelector(selector) as HTMLElement | null;
const syncButton = () => q("[data-testid=sync-button]")!;
const passes = (result: Partial<SyncResult>): SyncPollStatus => ({
  status: "success",
  result: { uploaded: 0, downloaded: 0, conflicts: [], deleted_local: 0, deleted_remote: 0, ...result },
});
const send = (event: SyncPollStatus) => settle(() => host.emit("sync-poll-status", event));

function button(text: string): HTMLButtonElement {
  const found = [...document.body.querySelectorAll("button")].find((b) => b.textContent?.trim() === text);
  if (!found) throw new Error(`no button ${text}`);
  return found;
}


describe("the sync indicator", () => {
  it("shows a pass that moved files, its counts and time, then turns idle after 2 seconds", async () => {
    await mount();
    expect(syncButton().title).toBe("Synced");
    await send(passes({ uploaded: 2, downloaded: 1 }));
    expect(syncButton().dataset.status).toBe("success");
    expect(syncButton().style.color).toBe("var(--green)");
    expect(syncButton().title).toMatch(/^↑2 ↓1 · \d\d:\d\d/);
    const counts = q(".topbar-sync-counts")!;
    expect(counts.textContent).toBe("↑2 ↓1");
    expect(counts.title).toBe("Last sync: 2 pushed, 1 pulled");
    await advanceTime(1_999);
    expect(syncButton().dataset.status).toBe("success");
    await advanceTime(1);
    expect(syncButton().dataset.status).toBe("idle");
    expect(syncButton().title).toMatch(/^Synced · \d\d:\d\d/);
    expect(syncButton().style.color).toBe("var(--text-2)");
  });

  it("a pass that only deleted keeps the earlier counts; each change restarts the 2 seconds", async () => {
    await mount();
    await send(passes({ uploaded: 4 }));
    await advanceTime(1_500);
    await send(passes({ deleted_remote: 1 }));
    await advanceTime(1_500);
    expect(syncButton().dataset.status).toBe("success");
    expect(syncButton().title).toMatch(/^↑4 ↓0 · /);
    await advanceTime(500);
    expect(syncButton().dataset.status).toBe("idle");
  });

  it("without earlier counts a deletion shows green and the tooltip reads Synced", async () => {
    await mount();
    await send(passes({ deleted_local: 1 }));
    expect(syncButton().dataset.status).toBe("success");
    expect(syncButton().title).toMatch(/^Synced · /);
    expect(q(".topbar-sync-counts")).toBeNull();
  });

  it.each([
    ["store: HTTP 403: GET /manifests/m3", "Wrong credentials · check Settings", false, "command"],
    // The bucket holds another vault: no passphrase opens it, so sync stays unlocked and nothing asks for one.
    ["crypto: decryption failed — data corrupted or wrong key", "Bucket holds another vault · pair or choose another bucket", false, "command"],
    ["store: HTTP 404: GET /manifests/m0", "Bucket not found · check Settings", false, "command"],
    ["Sync not configured. Add R2 credentials in Settings → Sync.", "Sync not set up · open Settings", false, "settings"],
    ["concurrent modification — sync retried automatically", "Sync conflict resolved automatically", false, "command"],
    ["store: Operation too slow. Less than 1 bytes/sec transferred the last 30 seconds", "Sync timed out · will retry", false, "command"],
  ])("an error %j shows %j (locks: %s, view: %s)", async (error, message, locks, shownView) => {
    await mount();
    await send({ status: "error", error });
    expect(syncButton().dataset.status).toBe("error");
    // The message first, then what to do when there is something, and the host's own text.
    const lines = syncButton().title.split("\n");
    expect(lines[0]).toBe(message);
    expect(lines[lines.length - 1]).toBe(error);
    expect(syncButton().style.color).toBe("var(--coral)");
    expect(q(".lucide-cloud-off")).not.toBeNull();
    expect(sync.getState().unlocked).toBe(!locks);
    expect(store.getState().activeView).toBe(shownView);
    // The error stays until a pass succeeds; one that changed nothing clears it at once.
    await advanceTime(10_000);
    expect(syncButton().dataset.status).toBe("error");
    await send(passes({}));
    expect(syncButton().dataset.status).toBe("idle");
    expect(q(".lucide-cloud-off")).toBeNull();
  });

  it("an error that needs the user explains itself in a panel; a reset elsewhere clears it at once", async () => {
    const guard =
      "manifest: Remote bucket has no manifest shards but local sync state records 3 files. This would delete all local vault files. " +
      "If you are setting up a new bucket, reconfigure sync in Settings to reset sync state.";
    await mount();
    host.handle("reset_sync_cloud", () => ({ objects_removed: 0, uploaded: 3 }));
    await send({ status: "error", error: guard });
    expect(syncButton().title.split("\n")[0]).toBe("Bucket is empty · sync paused to keep your notes");
    // A click explains instead of retrying what cannot succeed; the panel's Retry still asks for a pass.
    await settle(() => syncButton().click());
    expect(host.callsOf("trigger_sync")).toHaveLength(0);
    expect(q("[data-testid=sync-error-instruction]")?.textContent).toContain("reconfigure sync in Settings to reset sync state.");
    expect(q("[data-testid=sync-error-instruction]")?.textContent).toContain("Reset cloud sync");
    expect(q(".topbar-sync-error-detail")?.textContent).toBe(guard);
    await settle(() => button("Retry now").click());
    expect(host.callsOf("trigger_sync")).toHaveLength(1);
    expect(q("[data-testid=sync-error-popover]")).toBeNull();
    await settle(() => syncButton().click());
    await settle(() => button("Open Settings").click());
    expect(store.getState().activeView).toBe("settings");
    // The poller's next check finds nothing to do after a reset and sends no event: the reset itself clears it.
    await settle(() => sync.actions.resetCloud());
    expect(syncButton().dataset.status).toBe("idle");
    expect(q(".lucide-cloud-off")).toBeNull();
  });

  it("shows the keychain notice for 2 seconds after an auto-unlock; other statuses are ignored", async () => {
    await mount(false);
    await settle(() => host.emit("sync-keychain-status", { status: "none" }));
    expect(q("[data-testid=keychain-notice]")).toBeNull();
    await settle(() => host.emit("sync-keychain-status", { status: "unlocked" }));
    expect(q("[data-testid=keychain-notice]")?.textContent).toBe("Unlocked from keychain");
    await advanceTime(1_000);
    await settle(() => host.emit("sync-keychain-status", { status: "unlocked" }));
    await advanceTime(1_999);
    expect(q("[data-testid=keychain-notice]")).not.toBeNull();
    await advanceTime(1);
    expect(q("[data-testid=keychain-notice]")).toBeNull();
  });

  it("the sync store stops listening once its provider goes", async () => {
    await mount();
    expect(host.listenerCount("sync-poll-status")).toBe(1);
    expect(host.listenerCount("sync-keychain-status")).toBe(1);
    view.unmount();
    expect(host.listenerCount("sync-poll-status")).toBe(0);
    expect(host.listenerCount("sync-keychain-status")).toBe(0);
  });
});

describe("the sync button", () => {
  it("while unlocked wakes a pass; while locked asks for the passphrase and stays open on a second click", async () => {
    await mount(true);
    await settle(() => syncButton().click());
    expect(host.callsOf("trigger_sync")).toHaveLength(1);
    expect(q("[data-testid=passphrase-popover]")).toBeNull();
    view.unmount();
    await mount(false);
    expect(syncButton().title).toBe("Click to unlock sync");
    expect(syncButton().style.color).toBe("var(--text-3)");
    await settle(() => syncButton().click());
    await settle(() => syncButton().click());
    expect(q("[data-testid=passphrase-popover]")).not.toBeNull();
    expect(host.callsOf("trigger_sync")).toEqual([]);
  });

  it("a wrong passphrase keeps the text and shows the host's reason; a right one unlocks and forgets it", async () => {
    const console_ = [vi.spyOn(console, "log"), vi.spyOn(console, "warn"), vi.spyOn(console, "error"), vi.spyOn(console, "debug")];
    let attempts = 0;
    await mount(false);
    host.handle("unlock_sync", ({ passphrase }) => {
      attempts++;
      if (passphrase !== PASSPHRASE) throw "crypto: decryption failed — wrong passphrase?";
      return null;
    });
    await settle(() => syncButton().click());
    const field = q(".topbar-passphrase-field") as HTMLInputElement;
    expect(document.activeElement).toBe(field);
    const remember = q(".topbar-remember input") as HTMLInputElement;
    expect(remember.checked).toBe(true);
    expect(button("Unlock & Sync").disabled).toBe(true);
    await typeInto(field, "wrong");
    await settle(() => keyDown(field, "Enter"));
    await settle();
    expect(q(".topbar-popover-error")?.textContent).toBe("decryption failed — wrong passphrase?");
    expect(field.value).toBe("wrong");
    // Typing clears the error; closing keeps the text for the next opening.
    await typeInto(field, PASSPHRASE);
    expect(q(".topbar-popover-error")).toBeNull();
    await settle(() => keyDown(field, "Escape"));
    expect(q("[data-testid=passphrase-popover]")).toBeNull();
    await settle(() => syncButton().click());
    expect((q(".topbar-passphrase-field") as HTMLInputElement).value).toBe(PASSPHRASE);
    await settle(() => button("Unlock & Sync").click());
    await settle();
    expect(host.callsOf("unlock_sync").at(-1)).toEqual({ vaultPath: "/vault", passphrase: PASSPHRASE, remember: true });
    expect(attempts).toBe(2);
    expect(q("[data-testid=passphrase-popover]")).toBeNull();
    expect(syncButton().title).toBe("Synced");
    // Unlocked now: a click wakes a pass; the passphrase is gone from the page and was never logged or stored.
    expect(document.body.innerHTML).not.toContain(PASSPHRASE);
    for (const spy of console_) expect(JSON.stringify(spy.mock.calls)).not.toContain(PASSPHRASE);
    expect(JSON.stringify({ ...localStorage })).not.toContain(PASSPHRASE);
  });

  it("after a successful unlock the next popover starts empty and unticked", async () => {
    await mount(false);
    host.handle("unlock_sync", () => null);
    await settle(() => syncButton().click());
    await typeInto(q(".topbar-passphrase-field") as HTMLInputElement, "pw");
    await settle(() => button("Unlock & Sync").click());
    await settle();
    // Locked again by a key that no longer opens: the popover opens afresh.
    await send({ status: "error", error: "crypto: decryption failed — wrong passphrase?" });
    await settle(() => syncButton().click());
    expect((q(".topbar-passphrase-field") as HTMLInputElement).value).toBe("");
    expect((q(".topbar-remember input") as HTMLInputElement).checked).toBe(false);
  });
});

describe("the conflict list", () => {
  const note = { original: "insights/a.md", copy: "insights/a (conflict, dev2, 2026-03-02).md" };
  const photo = { original: "assets/p.png", copy: "assets/p (conflict, dev2, 2026-03-02).png" };

  it("adds each copy once, opens on new conflicts only, and closes when nothing is pending", async () => {
    await mount();
    // A pass reports the copies it wrote.
    vault.put(note.copy, "theirs");
    await send(passes({ conflicts: [note, note] }));
    expect(sync.getState().pendingConflicts).toEqual([note]);
    expect(q("[data-testid=conflict-list]")).not.toBeNull();
    expect(q(".topbar-conflicts .topbar-popover-title")?.textContent).toBe("1 sync conflict");
    expect(q("[data-testid=conflict-list-note]")?.textContent).toBe("Same file edited on both devices. Pick which version to keep.");
    expect(q("[data-testid=conflict-dot]")).not.toBeNull();
    await settle(() => button("Review later").click());
    expect(q("[data-testid=conflict-list]")).toBeNull();
    // The same copy again opens nothing; a new one does.
    await send(passes({ conflicts: [note] }));
    expect(q("[data-testid=conflict-list]")).toBeNull();
    vault.put(photo.copy, "theirs");
    await send(passes({ conflicts: [note, photo] }));
    expect(sync.getState().pendingConflicts).toEqual([note, photo]);
    expect(q(".topbar-conflicts .topbar-popover-title")?.textContent).toBe("2 sync conflicts");
    // "View all" leaves the list open; a dismissed copy is not offered again.
    await settle(() => button("View all").click());
    expect(store.getState().activeView).toBe("conflicts");
    expect(q("[data-testid=conflict-list]")).not.toBeNull();
    await settle(() => sync.actions.dismissAll());
    expect(q("[data-testid=conflict-list]")).toBeNull();
    await send(passes({ conflicts: [note, photo] }));
    expect(sync.getState().pendingConflicts).toEqual([]);
  });

  it("a note merged with both versions inside opens the list; Open takes the user to its editor", async () => {
    await mount();
    vault.put("insights/m1.md", insightFile("m1", "Merged").replace("Text\n", "<<<<<<< local\nmine\n=======\n-base\n-------\ntheirs\n>>>>>>> remote"));
    await settle(() => void store.reload());
    // The store looks for merged notes after each pass it hears of.
    await send(passes({ uploaded: 1 }));
    await settle();
    expect(q("[data-testid=conflict-list]")).not.toBeNull();
    expect(q(".topbar-conflicts .topbar-popover-title")?.textContent).toBe("1 sync conflict");
    // Named by its title, not by its file (named by its id).
    expect(q("[data-merged='insights/m1.md'] .topbar-conflict-name")?.textContent).toBe("Mergedmerged — both versions inside");
    // Nothing to pick: the note holds both versions, and is settled in its editor.
    expect(q("[data-testid=conflict-list-note]")?.textContent).toBe(
      "Same note edited on both devices: both versions are inside it — open it to keep what you want from both.",
    );
    expect(q("[data-testid=conflict-dot]")).not.toBeNull();
    await settle(() => button("Open").click());
    expect(store.getState().activeView).toBe("editor");
    expect(store.getState().activeNote?.id).toBe("m1");
    expect(q("[data-testid=conflict-list]")).toBeNull();
    // Settled: the next look finds no block, and the dot goes.
    vault.put("insights/m1.md", insightFile("m1", "Merged"), Date.now() + 5000);
    await send(passes({ uploaded: 1 }));
    await settle();
    expect(sync.getState().mergedNotes).toEqual([]);
    expect(q("[data-testid=conflict-dot]")).toBeNull();
  });

  it("resolves with Keep mine and Keep theirs through the store; a failure is logged and the row stays", async () => {
    const resolve = vi.fn(async () => "resolved" as const);
    await mount();
    // The bar takes the store's actions anew with the next change of its state, here the pass's conflicts.
    sync.actions.resolveConflict = resolve;
    vault.put(note.copy, "theirs");
    vault.put(photo.copy, "theirs");
    await send(passes({ conflicts: [note, photo] }));
    const rows = () => [...document.body.querySelectorAll(".topbar-conflict-row")] as HTMLElement[];
    expect(rows().map((r) => r.querySelector(".topbar-conflict-name")?.textContent)).toEqual(["a.md", "p.png"]);
    await settle(() => (rows()[0].querySelectorAll("button")[0] as HTMLButtonElement).click());
    await settle(() => (rows()[1].querySelectorAll("button")[1] as HTMLButtonElement).click());
    expect(resolve.mock.calls).toEqual([
      [note, true],
      [photo, false],
    ]);
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    resolve.mockRejectedValueOnce("No such file or directory (os error 2)");
    await settle(() => (rows()[0].querySelectorAll("button")[1] as HTMLButtonElement).click());
    await settle();
    expect(error).toHaveBeenCalledWith("resolveConflict failed:", "No such file or directory (os error 2)");
    expect(rows()).toHaveLength(2);
  });
});

describe("trouble the indicator tells as it is", () => {
  const activity = (status: "checking" | "syncing" | "waiting" | "idle") => settle(() => host.emit("sync-activity", { status }));

  it("says Syncing… from the moment a pass or a check starts, never Synced, until the outcome", async () => {
    await mount();
    await send(passes({}));
    expect(syncButton().title).toMatch(/^Synced · /);
    await activity("syncing");
    expect(syncButton().title).toBe("Syncing…");
    expect(syncButton().dataset.syncing).toBe("true");
    expect(syncButton().classList.contains("topbar-sync-btn--syncing")).toBe(true);
    await send(passes({ uploaded: 1 }));
    expect(syncButton().dataset.syncing).toBeUndefined();
    await advanceTime(2_000);
    // A check that ends with nothing to sync shows Syncing… only while it runs.
    await activity("checking");
    expect(syncButton().title).toBe("Syncing…");
    await activity("idle");
    expect(syncButton().title).toMatch(/^↑1 ↓0 · |^Synced/);
    // A check of a hung server: Syncing… at once, then the time-out at the request's own limit.
    await activity("checking");
    expect(syncButton().title).toBe("Syncing…");
    await advanceTime(30_000);
    expect(syncButton().title).toBe("Syncing…");
    await send({ status: "error", error: "store: Operation too slow. Less than 1 bytes/sec transferred the last 30 seconds" });
    expect(syncButton().title.split("\n")[0]).toBe("Sync timed out · will retry");
    // While passes fail, a retry leaves the error in view; the first that succeeds clears it.
    await activity("syncing");
    expect(syncButton().dataset.status).toBe("error");
    expect(syncButton().title.split("\n")[0]).toBe("Sync timed out · will retry");
    await send(passes({}));
    expect(syncButton().dataset.status).toBe("idle");
    expect(syncButton().title).toMatch(/^↑1 ↓0 · |^Synced · /);
  });

  it.each([
    ["after a pass that synced", passes({}), /^Synced · /],
    ["over an old error", { status: "error", error: "store: HTTP 500: LIST" } as SyncPollStatus, /^Sync error · click to retry/],
  ])("says a pass waits for another sync of this vault %s, until it goes on", async (_, before, shownBefore) => {
    await mount();
    await send(before);
    expect(syncButton().title).toMatch(shownBefore);
    await activity("syncing");
    await activity("waiting");
    expect(syncButton().title).toBe("Waiting for another sync of this vault");
    expect(syncButton().dataset.waiting).toBe("true");
    expect(syncButton().style.color).toBe("var(--text-2)");
    // The other sync ended: this pass goes on, then tells its outcome.
    await activity("syncing");
    expect(syncButton().dataset.waiting).toBeUndefined();
    expect(syncButton().title).not.toBe("Waiting for another sync of this vault");
    await send(passes({ uploaded: 1 }));
    expect(syncButton().title).toMatch(/^↑1 ↓0 · /);
    // A wait cut short by a stop ends with "idle".
    await activity("syncing");
    await activity("waiting");
    await activity("idle");
    expect(syncButton().dataset.waiting).toBeUndefined();
    expect(syncButton().title).not.toBe("Waiting for another sync of this vault");
  });

  it("a bucket holding another vault is explained on a click, and nothing asks for the passphrase", async () => {
    await mount();
    await send({ status: "error", error: "crypto: decryption failed — data corrupted or wrong key" });
    await settle(() => syncButton().click());
    expect(q("[data-testid=passphrase-popover]")).toBeNull();
    expect(q("[data-testid=sync-error-popover] .topbar-popover-title")?.textContent).toBe(
      "Bucket holds another vault · pair or choose another bucket",
    );
    expect(q("[data-testid=sync-error-instruction]")?.textContent).toContain(
      "This bucket holds another vault — pair with that device or choose another bucket",
    );
    expect(host.callsOf("trigger_sync")).toHaveLength(0);
  });

  it("paths a pass held are explained on a click, one line per path, and the panel asks for no click", async () => {
    await mount();
    const held = [
      { path: "notes/new.md", error: "io: a folder stands where a synced file goes (path: notes/new.md)" },
      { path: "docs/x.md", error: "io: a file stands where a synced file's folder goes (path: docs)" },
    ];
    await send(passes({ held }));
    expect(syncButton().title.split("\n")[0]).toBe("2 files not synced · click for details");
    await settle(() => syncButton().click());
    expect(q("[data-testid=sync-error-popover] .topbar-popover-title")?.textContent).toBe("2 files not synced");
    expect([...document.body.querySelectorAll(".topbar-sync-error-detail-line")].map((line) => line.textContent)).toEqual(
      held.map((h) => `${h.path}: ${h.error}`),
    );
    expect(host.callsOf("trigger_sync")).toHaveLength(0);
  });

  it("Keep theirs on a conflict settled elsewhere says so, changes nothing and refreshes the list", async () => {
    const note = { original: "insights/n1.md", copy: "insights/n1 (conflict, dev2, 2026-03-02).md" };
    const photo = { original: "assets/p.png", copy: "assets/p (conflict, dev2, 2026-03-02).png" };
    const error = vi.spyOn(console, "error");
    await mount();
    vault.put(note.original, insightFile("n1", "Reading notes"));
    vault.put(note.copy, insightFile("n1", "Reading notes, theirs"));
    vault.put(photo.copy, "theirs");
    await send(passes({ conflicts: [note, photo] }));
    await settle();
    const rows = () => [...document.body.querySelectorAll(".topbar-conflict-row")] as HTMLElement[];
    // A note is named by its title.
    expect(rows().map((r) => r.querySelector(".topbar-conflict-name")?.textContent)).toEqual(["Reading notes", "p.png"]);
    // The other device kept its version; the copy is gone here before its pass is heard of.
    vault.files.delete(`/vault/${note.copy}`);
    await settle(() => button("Keep theirs").click());
    await settle();
    expect(q("[data-testid=conflict-notice]")?.textContent).toBe(
      "“Reading notes” was already resolved elsewhere — its conflict copy is gone, so it left the list.",
    );
    expect(rows()).toHaveLength(1);
    expect(vault.text(note.original)).toBe(insightFile("n1", "Reading notes"));
    expect(error).not.toHaveBeenCalled();
  });
});
