import { afterEach, describe, expect, it, vi } from "vitest";
import { FakeHost } from "../bridge/testing/fakeHost";
import type { SyncPollStatus, SyncResult } from "../bridge/hostCommands";
import { fakeClockPerTest } from "../testing/fakeClock";
import type { VaultStore } from "../vault/store/vaultStore";
import { readFile, writeFile } from "node:fs/promises";
import { seedVault } from "../vault/state/seedVault";
import { createVaultStore } from "../vault/store/vaultStore";
import { FolderVault } from "../vault/testing/folderVault";
import { MemoryVault } from "../vault/testing/memoryVault";
import { flush, insightFile, openStore } from "../vault/testing/storeHarness";
import { syncedVault } from "./SyncProvider";
import { type SyncStore, createSyncStore, lastFailure, lastPassHeldPaths } from "./syncStore";

const T0 = Date.parse("2026-03-02T09:05:00Z");
fakeClockPerTest(T0);

interface Opened {
  host: FakeHost;
  vault: MemoryVault;
  store: VaultStore;
  sync: SyncStore;
}

const opened: (() => void)[] = [];
afterEach(() => {
  for (const close of opened.splice(0).reverse()) close();
  vi.restoreAllMocks();
});

/** A sync store over a loaded vault store, with the fake host in place of the bridge. */
async function open(prepare: (vault: MemoryVault, host: FakeHost) => void = () => {}): Promise<Opened> {
  const host = new FakeHost();
  host.handle("trigger_sync", () => null);
  const uninstall = host.install();
  const vault = new MemoryVault();
  prepare(vault, host);
  const { store } = await openStore(vault);
  const sync = createSyncStore({ vaultPath: "/vault", vault: syncedVault(store) });
  sync.start();
  await flush();
  opened.push(() => {
    sync.stop();
    store.stop();
    uninstall();
  });
  return { host, vault, store, sync };
}

const passes = (result: Partial<SyncResult>): SyncPollStatus => ({
  status: "success",
  result: { uploaded: 0, downloaded: 0, conflicts: [], deleted_local: 0, deleted_remote: 0, ...result },
});

async function send(host: FakeHost, event: SyncPollStatus) {
  host.emit("sync-poll-status", event);
  await flush();
}

const note = { original: "insights/a.md", copy: "insights/a (conflict, dev2, 2026-03-02).md" };
const photo = { original: "assets/p.png", copy: "assets/p (conflict, dev2, 2026-03-02).png" };

describe("the host's sync events", () => {
  it("are heard by one listener each, for as long as the store runs", async () => {
    const { host, sync } = await open();
    expect(host.listenerCount("sync-poll-status")).toBe(1);
    expect(host.listenerCount("sync-keychain-status")).toBe(1);
    sync.stop();
    expect(host.listenerCount("sync-poll-status")).toBe(0);
    expect(host.listenerCount("sync-keychain-status")).toBe(0);
  });

  it("a pass that changed something shows success for 2 seconds; its counts stay until one moves files again", async () => {
    const { host, sync } = await open();
    await send(host, passes({ uploaded: 2, downloaded: 1 }));
    expect(sync.getState().indicator).toMatchObject({ status: "success", lastCounts: { uploaded: 2, downloaded: 1 }, lastSyncAt: T0 });
    await vi.advanceTimersByTimeAsync(1_500);
    // A deletion restarts the 2 seconds and keeps the counts.
    await send(host, passes({ deleted_remote: 1 }));
    await vi.advanceTimersByTimeAsync(1_999);
    expect(sync.getState().indicator.status).toBe("success");
    await vi.advanceTimersByTimeAsync(1);
    expect(sync.getState().indicator).toMatchObject({ status: "idle", lastCounts: { uploaded: 2, downloaded: 1 } });
  });

  it("reloads the vault only after a pass that brought files down, deleted or conflicted", async () => {
    const { host, store } = await open();
    const reload = vi.spyOn(store, "reload");
    await send(host, passes({ uploaded: 3 }));
    await send(host, { status: "error", error: "store: HTTP 500: LIST" });
    expect(reload).not.toHaveBeenCalled();
    for (const changed of [{ downloaded: 1 }, { deleted_local: 1 }, { deleted_remote: 1 }, { conflicts: [note] }]) {
      reload.mockClear();
      await send(host, passes(changed));
      expect(reload).toHaveBeenCalledTimes(1);
    }
  });

  it.each([
    ["store: HTTP 403: GET /manifests/m3", "Wrong credentials · check Settings", true, "command"],
    // The key opened this vault's key file; objects it cannot open are another vault's, which no passphrase opens.
    ["crypto: decryption failed — data corrupted or wrong key", "Bucket holds another vault · pair or choose another bucket", true, "command"],
    ["Sync not configured. Add R2 credentials in Settings → Sync.", "Sync not set up · open Settings", true, "settings"],
  ])("an error %j shows %j (still unlocked: %s, view: %s) until a pass succeeds", async (error, message, stillUnlocked, view) => {
    const { host, sync, store } = await open((_, h) => h.handle("unlock_sync", () => null));
    await sync.actions.unlock("pw", false);
    await send(host, { status: "error", error });
    expect(sync.getState().indicator).toMatchObject({ status: "error", errorText: message, errorDetail: error });
    expect(lastFailure(sync.getState())).toBe(error);
    expect(sync.getState().unlocked).toBe(stillUnlocked);
    expect(store.getState().activeView).toBe(view);
    await send(host, passes({}));
    expect(sync.getState().indicator.status).toBe("idle");
    expect(lastFailure(sync.getState())).toBeNull();
  });

  it("a pass or a check shows as running from the moment it starts; the outcome, or its end, ends either", async () => {
    const { host, sync } = await open();
    const activity = async (status: "checking" | "syncing" | "idle") => {
      host.emit("sync-activity", { status });
      await flush();
    };
    await activity("syncing");
    expect(sync.getState().indicator.syncing).toBe(true);
    await send(host, passes({}));
    expect(sync.getState().indicator).toMatchObject({ syncing: false, status: "idle", lastSyncAt: T0 });

    // A check shows at once, and ends with nothing to sync.
    await activity("checking");
    expect(sync.getState().indicator.syncing).toBe(true);
    await activity("idle");
    expect(sync.getState().indicator.syncing).toBe(false);
    // One that hangs shows until the bucket's failure is reported at the transport's own time limit.
    await activity("checking");
    expect(sync.getState().indicator.syncing).toBe(true);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(sync.getState().indicator.syncing).toBe(true);
    await send(host, { status: "error", error: "store: Operation too slow. Less than 1 bytes/sec transferred the last 30 seconds" });
    expect(sync.getState().indicator).toMatchObject({ syncing: false, status: "error", errorText: "Sync timed out · will retry" });
    // Work cut short by a stop ends with "idle"; locking ends whatever was heard.
    await activity("syncing");
    await activity("idle");
    expect(sync.getState().indicator.syncing).toBe(false);
  });

  it("locking ends the syncing shown: no background work runs without the key", async () => {
    const { host, sync } = await open((_, h) => {
      h.handle("unlock_sync", () => null);
      h.handle("forget_keychain_key", () => null);
    });
    await sync.actions.unlock("pw", false);
    host.emit("sync-activity", { status: "syncing" });
    await flush();
    await sync.actions.lock();
    expect(sync.getState()).toMatchObject({ unlocked: false, indicator: { syncing: false } });
  });

  it("a pass that held paths shows an error naming them, one per line, which stays until a pass holds none", async () => {
    const { host, sync, store } = await open();
    const reload = vi.spyOn(store, "reload");
    const held = [
      { path: "notes/a.md", error: "io: a folder stands where a synced file goes (path: notes/a.md)" },
      { path: "docs/b.md", error: "io: a file stands where a synced file's folder goes (path: docs)" },
    ];
    await send(host, passes({ uploaded: 1, held }));
    expect(sync.getState().indicator).toMatchObject({
      status: "error",
      held: true,
      errorText: "2 files not synced",
      errorDetail: `notes/a.md: ${held[0].error}\ndocs/b.md: ${held[1].error}`,
      lastCounts: { uploaded: 1, downloaded: 0 },
    });
    expect(sync.getState().indicator.errorInstruction).toContain("Move or rename it");
    expect(lastFailure(sync.getState())).toBe(`notes/a.md: ${held[0].error}\ndocs/b.md: ${held[1].error}`);
    expect(lastPassHeldPaths(sync.getState())).toBe(true);
    // A failed pass after it is a failure again.
    await send(host, { status: "error", error: "store: HTTP 500: HEAD /manifests/m0" });
    expect(lastPassHeldPaths(sync.getState())).toBe(false);
    await send(host, passes({ held }));
    // Nothing came down: nothing to read again.
    expect(reload).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(sync.getState().indicator.status).toBe("error");
    await send(host, passes({}));
    expect(sync.getState().indicator.status).toBe("idle");
  });

  it("an auto-unlock unlocks and shows the keychain notice for 2 seconds; other statuses change nothing", async () => {
    const { host, sync } = await open();
    host.emit("sync-keychain-status", { status: "none" });
    expect(sync.getState()).toMatchObject({ unlocked: false, keychainNotice: false });
    host.emit("sync-keychain-status", { status: "unlocked" });
    expect(sync.getState()).toMatchObject({ unlocked: true, keychainNotice: true });
    await vi.advanceTimersByTimeAsync(1_000);
    host.emit("sync-keychain-status", { status: "unlocked" });
    await vi.advanceTimersByTimeAsync(1_999);
    expect(sync.getState().keychainNotice).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(sync.getState().keychainNotice).toBe(false);
  });
});

describe("conflict copies", () => {
  it("a pass adds each new copy once and opens the list; dismissed copies are not offered again", async () => {
    const { host, vault, sync } = await open();
    // A pass reports the copies it wrote.
    vault.put(note.copy, "theirs");
    await send(host, passes({ conflicts: [note, note] }));
    expect(sync.getState()).toMatchObject({ pendingConflicts: [note], conflictListOpen: true });
    sync.actions.setConflictListOpen(false);
    await send(host, passes({ conflicts: [note] }));
    expect(sync.getState().conflictListOpen).toBe(false);
    vault.put(photo.copy, "theirs");
    await send(host, passes({ conflicts: [note, photo] }));
    expect(sync.getState()).toMatchObject({ pendingConflicts: [note, photo], conflictListOpen: true });
    sync.actions.dismissAll();
    // Nothing pending: the list closes by itself.
    expect(sync.getState()).toMatchObject({ pendingConflicts: [], conflictListOpen: false });
    await send(host, passes({ conflicts: [note, photo] }));
    expect(sync.getState().pendingConflicts).toEqual([]);
  });

  it("copies on disk join the list when the store starts and after each reload, sorted by path", async () => {
    const { vault, store, sync } = await open((v) => v.put("reference/a (conflict, dev-2, 2026-03-02).txt", "x"));
    expect(sync.getState().pendingConflicts).toEqual([{ original: "reference/a.txt", copy: "reference/a (conflict, dev-2, 2026-03-02).txt" }]);
    vault.put("reference/b (conflict, dev-b, 2026-03-02).png", "x");
    vault.put("insights/i1 (conflict, dev-b, 2026-03-02).md", insightFile("i1", "Theirs"));
    await store.reload();
    await flush();
    expect(sync.getState().pendingConflicts.map((c) => c.copy)).toEqual([
      "reference/a (conflict, dev-2, 2026-03-02).txt",
      "insights/i1 (conflict, dev-b, 2026-03-02).md",
      "reference/b (conflict, dev-b, 2026-03-02).png",
    ]);
    sync.actions.dismissAll();
    await store.reload();
    await flush();
    expect(sync.getState().pendingConflicts).toEqual([]);
  });

  it("keep theirs copies the copy's bytes over the original, removes the copy and asks for a pass", async () => {
    const bytes = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x00, 0xff, 0xfe]);
    const { host, vault, sync } = await open((v) => {
      v.putBytes("reference/img.png", new Uint8Array([1, 2, 3]));
      v.putBytes("reference/img (conflict, dev-2, 2025-03-14).png", bytes);
    });
    const record = sync.getState().pendingConflicts[0];
    expect(record).toEqual({ original: "reference/img.png", copy: "reference/img (conflict, dev-2, 2025-03-14).png" });
    await sync.actions.resolveConflict(record, false);
    expect(vault.files.get("/vault/reference/img.png")!.bytes).toEqual(bytes);
    expect(vault.has(record.copy)).toBe(false);
    expect(sync.getState().pendingConflicts).toEqual([]);
    expect(host.callsOf("trigger_sync")).toHaveLength(1);
  });

  it("keep mine deletes the copy; a failing step rejects and keeps the pending list", async () => {
    const { vault, sync } = await open((v) => {
      v.put("notes (conflict, d, 2025-03-14).md", "theirs");
      v.put("notes.md", "mine");
    });
    const record = sync.getState().pendingConflicts[0];
    vault.failDeletes.add(`/vault/${record.copy}`);
    await expect(sync.actions.resolveConflict(record, true)).rejects.toContain("Permission denied");
    expect(sync.getState().pendingConflicts).toHaveLength(1);
    vault.failDeletes.clear();
    await sync.actions.resolveConflict(record, true);
    expect(vault.text("notes.md")).toBe("mine");
    expect(vault.list().filter((p) => !p.startsWith(".velmora"))).toEqual(["notes.md"]);
  });

  it("a copy settled on another device leaves the list at the next pass or reload, on its own", async () => {
    const { host, vault, store, sync } = await open((v) => {
      v.put("reference/a (conflict, dev-2, 2026-03-02).txt", "theirs");
      v.put("reference/b (conflict, dev-2, 2026-03-02).txt", "theirs");
    });
    expect(sync.getState().pendingConflicts).toHaveLength(2);
    // The other device kept its version; its pass removed the copy here.
    vault.files.delete("/vault/reference/a (conflict, dev-2, 2026-03-02).txt");
    await send(host, passes({ deleted_local: 1 }));
    expect(sync.getState().pendingConflicts.map((c) => c.copy)).toEqual(["reference/b (conflict, dev-2, 2026-03-02).txt"]);
    vault.files.delete("/vault/reference/b (conflict, dev-2, 2026-03-02).txt");
    await store.reload();
    await flush();
    expect(sync.getState()).toMatchObject({ pendingConflicts: [], conflictListOpen: false });
  });

  it.each([true, false])("resolving a copy gone already (keep mine: %s) changes nothing, answers gone and refreshes the list", async (keepMine) => {
    const { host, vault, sync } = await open((v) => {
      v.put("notes.md", "mine");
      v.put("notes (conflict, d, 2025-03-14).md", "theirs");
      v.put("plan (conflict, d, 2025-03-14).txt", "theirs");
    });
    const [record, other] = sync.getState().pendingConflicts;
    expect(record.copy).toBe("notes (conflict, d, 2025-03-14).md");
    // Both were settled on the other device; the other leaves the list with the one acted on.
    vault.files.delete(`/vault/${record.copy}`);
    vault.files.delete(`/vault/${other.copy}`);
    await expect(sync.actions.resolveConflict(record, keepMine)).resolves.toBe("gone");
    await flush();
    expect(sync.getState().pendingConflicts).toEqual([]);
    expect(vault.text("notes.md")).toBe("mine");
    expect(vault.log.filter((entry) => entry.includes("notes"))).toEqual([]);
    expect(host.callsOf("trigger_sync")).toHaveLength(0);
  });

  it("refreshConflicts answers the copies that left the list; one whose presence cannot be told stays", async () => {
    const { vault, sync } = await open((v) => {
      v.put("a (conflict, d, 2025-03-14).txt", "x");
      v.put("b (conflict, d, 2025-03-14).txt", "y");
    });
    vault.files.delete("/vault/a (conflict, d, 2025-03-14).txt");
    vi.spyOn(vault, "exists").mockImplementation(async (path: string) => {
      if (path.endsWith("b (conflict, d, 2025-03-14).txt")) throw new Error("the file service is busy");
      return false;
    });
    expect(await sync.actions.refreshConflicts()).toEqual([{ original: "a.txt", copy: "a (conflict, d, 2025-03-14).txt" }]);
    expect(sync.getState().pendingConflicts.map((c) => c.copy)).toEqual(["b (conflict, d, 2025-03-14).txt"]);
  });

  it.each([
    [{ original: "../outside.md", copy: "a (conflict, d, x).md" }],
    [{ original: "a.md", copy: "/etc/passwd" }],
    [{ original: "a.md", copy: "sub/../../x" }],
  ])("refuses a path that leaves the vault: %j", async (record) => {
    const { vault, sync } = await open();
    await expect(sync.actions.resolveConflict(record, false)).rejects.toThrow("outside the vault");
    expect(vault.log.filter((l) => l.startsWith("delete"))).toEqual([]);
  });
});

describe("conflict copies over a real folder", () => {
  it("keep theirs copies a binary copy byte for byte", async () => {
    const folder = new FolderVault();
    const host = new FakeHost();
    host.handle("trigger_sync", () => null);
    const uninstall = host.install();
    await seedVault(folder, folder.root);
    const bytes = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x00, 0xff, 0xfe, 0x80]);
    await writeFile(`${folder.root}/reference/pic.png`, Buffer.from([1]));
    await writeFile(`${folder.root}/reference/pic (conflict, dev-2, 2025-03-14).png`, bytes);
    const store = createVaultStore({ vaultPath: folder.root, host: folder, preferences: null, random: () => 0.5 });
    const sync = createSyncStore({ vaultPath: folder.root, vault: syncedVault(store) });
    sync.start();
    store.start();
    try {
      await vi.waitFor(() => expect(sync.getState().pendingConflicts).toHaveLength(1), { timeout: 15_000, interval: 20 });
      await sync.actions.resolveConflict(sync.getState().pendingConflicts[0], false);
      expect(Buffer.compare(await readFile(`${folder.root}/reference/pic.png`), bytes)).toBe(0);
      expect(await folder.exists(`${folder.root}/reference/pic (conflict, dev-2, 2025-03-14).png`)).toBe(false);
    } finally {
      sync.stop();
      store.stop();
      uninstall();
      folder.dispose();
    }
  });
});

describe("notes merged with both versions inside", () => {
  it("are looked for after each pass and each later reload; a new one opens the list", async () => {
    const { host, vault, store, sync } = await open();
    const clash = insightFile("i1", "First").replace("Text\n", "<<<<<<< local\nmine\n=======\n-Text\n-------\ntheirs\n>>>>>>> remote");
    vault.put("insights/i1.md", clash, T0 + 1000);
    await store.reload();
    await flush();
    expect(sync.getState().mergedNotes).toEqual([]);
    await send(host, passes({ uploaded: 1 }));
    expect(sync.getState()).toMatchObject({ mergedNotes: ["insights/i1.md"], conflictListOpen: true });
    // Settled by hand: the next reload finds no block, and the list closes with nothing left in it.
    vault.put("insights/i1.md", insightFile("i1", "First"), T0 + 2000);
    await store.reload();
    await flush();
    expect(sync.getState()).toMatchObject({ mergedNotes: [], conflictListOpen: false });
  });
});

describe("actions", () => {
  it("unlock asks the host; a refusal rejects with its text and leaves sync locked", async () => {
    const { host, sync } = await open((_, h) =>
      h.handle("unlock_sync", ({ passphrase }) => {
        if (passphrase !== "right") throw "crypto: decryption failed — wrong passphrase?";
        return null;
      }),
    );
    await expect(sync.actions.unlock("wrong", true)).rejects.toBe("crypto: decryption failed — wrong passphrase?");
    expect(sync.getState().unlocked).toBe(false);
    await sync.actions.unlock("right", true);
    expect(host.callsOf("unlock_sync").at(-1)).toEqual({ vaultPath: "/vault", passphrase: "right", remember: true });
    expect(sync.getState().unlocked).toBe(true);
  });

  it("lock forgets the key; a refusal keeps sync unlocked", async () => {
    let fail = true;
    const { sync } = await open((_, h) => {
      h.handle("unlock_sync", () => null);
      h.handle("forget_keychain_key", () => {
        if (fail) throw "the keyring is locked";
        return null;
      });
    });
    await sync.actions.unlock("pw", false);
    await expect(sync.actions.lock()).rejects.toBe("the keyring is locked");
    expect(sync.getState().unlocked).toBe(true);
    fail = false;
    await sync.actions.lock();
    expect(sync.getState().unlocked).toBe(false);
  });

  it("pairing unlocks with the other device's key", async () => {
    const { host, sync } = await open((_, h) => h.handle("receive_pairing", () => null));
    await sync.actions.pair("192.168.1.5", 52341, "A7K9QX", "pw");
    expect(host.callsOf("receive_pairing")).toEqual([{ vaultPath: "/vault", ip: "192.168.1.5", port: 52341, token: "A7K9QX", passphrase: "pw" }]);
    expect(sync.getState().unlocked).toBe(true);
  });

  it("a clean-up or cloud reset that succeeds clears the error shown; one that fails leaves it", async () => {
    let gcFails = true;
    const { host, sync } = await open((_, h) => {
      h.handle("gc_blobs", () => {
        if (gcFails) throw "store: HTTP 500: LIST";
        return { blobs_removed: 2, bytes_freed: 10 };
      });
      h.handle("reset_sync_cloud", () => ({ objects_removed: 1, uploaded: 3 }));
    });
    await send(host, { status: "error", error: "store: HTTP 404: LIST" });
    await expect(sync.actions.cleanUp()).rejects.toBe("store: HTTP 500: LIST");
    expect(sync.getState().indicator.status).toBe("error");
    gcFails = false;
    expect(await sync.actions.cleanUp()).toEqual({ blobs_removed: 2, bytes_freed: 10 });
    expect(sync.getState().indicator.status).toBe("idle");
    await send(host, { status: "error", error: "store: HTTP 404: LIST" });
    expect(await sync.actions.resetCloud()).toEqual({ objects_removed: 1, uploaded: 3 });
    expect(lastFailure(sync.getState())).toBeNull();
  });

  it("trigger and auto-unlock ask the host and ignore its failures", async () => {
    const { host, sync } = await open((_, h) => {
      h.handle("trigger_sync", () => {
        throw "no poller";
      });
      h.handle("try_auto_unlock", () => {
        throw "no keyring";
      });
    });
    sync.actions.trigger();
    sync.actions.autoUnlock();
    await flush();
    expect(host.callsOf("trigger_sync")).toHaveLength(1);
    expect(host.callsOf("try_auto_unlock")).toEqual([{ vaultPath: "/vault" }]);
  });
});
