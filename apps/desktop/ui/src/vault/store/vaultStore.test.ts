// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeClockPerTest } from "../../testing/fakeClock";
import { MemoryVault } from "../testing/memoryVault";
import { flush, insightFile, makeStore, openStore } from "../testing/storeHarness";
import { RETRY_FAILED, SAVE_FAILED } from "./storeTypes";
import { LARGE_FILE_BYTES } from "../io/vaultIO";
import { partialNote } from "../formats/partialNotes";

const T0 = Date.parse("2025-03-14T10:00:00.000Z");

fakeClockPerTest(T0);
afterEach(() => {
  vi.restoreAllMocks();
});

async function tick(ms: number) {
  await vi.advanceTimersByTimeAsync(ms);
  await flush();
}

describe("opening a vault", () => {
  it("loads, restores the view and item, adopts the theme and purges old logs", async () => {
    const vault = new MemoryVault();
    vault.put("insights/i1.md", insightFile("i1"));
    vault.put(".velmora/workspace.json", JSON.stringify({ activeView: "editor", activeNoteId: "i1", sidebarOpen: false }));
    vault.put(".velmora/settings.json", JSON.stringify({ theme: "dark" }));
    vault.put(".velmora/daily-logs/2025-03-01.json", "{}");
    vault.put(".velmora/daily-logs/2025-03-13.json", "{}");
    const { store, prefs, vault: v } = makeStore(vault);
    prefs.set("velmora-daily-log-retention", "2");
    store.start();
    expect(store.getState().loading).toBe(true);
    await flush();
    const state = store.getState();
    expect(state.loading).toBe(false);
    expect(state.activeView).toBe("editor");
    expect(state.activeNote?.id).toBe("i1");
    expect(state.sidebarOpen).toBe(false);
    expect(state.backStack).toEqual([]);
    expect(prefs.get("velmora-theme")).toBe("dark");
    expect(v.list(".velmora/daily-logs")).toEqual([".velmora/daily-logs/2025-03-13.json"]);
    expect(v.log.filter((l) => l.includes("workspace"))).toEqual([]);
    store.stop();
  });

  it("an item that no longer exists leaves no active note", async () => {
    const vault = new MemoryVault();
    vault.put(".velmora/workspace.json", JSON.stringify({ activeView: "project", activeNoteId: "gone" }));
    const { store } = await openStore(vault);
    expect(store.getState().activeView).toBe("project");
    expect(store.getState().activeNote).toBeNull();
    store.stop();
  });

  it("a failed first load shows its message", async () => {
    const vault = new MemoryVault();
    vault.listDir = () => Promise.reject(new Error("disk gone"));
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const { store } = makeStore(vault);
    store.start();
    await flush();
    expect(store.getState()).toMatchObject({ loading: false, loadError: "disk gone" });
    expect(error).toHaveBeenCalledWith("Failed to load vault:", expect.anything());
    store.stop();
  });
});

describe("the start view made ready while the vault opens", () => {
  /** A promise settled from outside. */
  function deferred() {
    let settle!: { resolve: () => void; reject: (e: unknown) => void };
    const promise = new Promise<void>((resolve, reject) => (settle = { resolve, reject }));
    return { promise, ...settle };
  }

  it.each([
    ["the workspace's view", JSON.stringify({ activeView: "insights" }), "insights"],
    ["the command center without a workspace", null, "command"],
  ])("asks for %s while the notes are read, and ends loading only once it is ready", async (_, workspace, expected) => {
    const vault = new MemoryVault();
    vault.put("insights/i1.md", insightFile("i1"));
    if (workspace !== null) vault.put(".velmora/workspace.json", workspace);
    const notesRead = deferred();
    const readTextFiles = vault.readTextFiles.bind(vault);
    vault.readTextFiles = async (paths) => {
      await notesRead.promise;
      return readTextFiles(paths);
    };
    const viewReady = deferred();
    const asked: string[] = [];
    const { store } = makeStore(vault, { prepareView: (view) => (asked.push(view), viewReady.promise) });
    store.start();
    await flush();
    expect(asked).toEqual([expected]);
    expect(store.getState().loading).toBe(true);
    notesRead.resolve();
    await flush();
    expect(store.getState()).toMatchObject({ loading: true, activeView: expected });
    expect(store.getState().vault.insights.map((i) => i.id)).toEqual(["i1"]);
    viewReady.resolve();
    await flush();
    expect(store.getState().loading).toBe(false);
    expect(asked).toEqual([expected]);
    store.stop();
  });

  it("a view whose code cannot be fetched does not keep the vault from opening", async () => {
    const { store } = makeStore(new MemoryVault(), { prepareView: () => Promise.reject(new Error("chunk gone")) });
    store.start();
    await flush();
    expect(store.getState().loading).toBe(false);
    store.stop();
  });
});

describe("change poll and reloads", () => {
  // The vault as the store leaves it: with today's day plan, so that the open writes nothing (a write of the store's
  // own is seen by the next cycle like any other).
  async function opened() {
    const vault = new MemoryVault();
    vault.put("insights/i1.md", insightFile("i1", "First"), T0 - 60_000);
    vault.put(".velmora/today.json", JSON.stringify({ date: "2025-03-14", primaryOutcome: "", top3: [], kpi: {} }), T0 - 60_000);
    const harness = await openStore(vault);
    await tick(0);
    return harness;
  }
  const title = (h: Awaited<ReturnType<typeof opened>>) => h.store.getState().vault.insights.map((i) => i.title);

  it("the first cycle only records; a touched file reloads once in the next cycle", async () => {
    const h = await opened();
    h.vault.put("insights/i1.md", insightFile("i1", "Second"), T0 + 1000);
    await tick(3000);
    expect(title(h)).toEqual(["Second"]);
    const reads = vi.spyOn(h.vault, "readFile");
    await tick(3000);
    expect(reads).not.toHaveBeenCalled();
    h.store.stop();
  });

  it("a rewrite within the same second and changes to settings or workspace do not reload", async () => {
    const h = await opened();
    h.vault.put("insights/i1.md", insightFile("i1", "Same second"), T0 - 60_000 + 500);
    h.vault.put(".velmora/settings.json", "{}", T0 + 5000);
    h.vault.put(".velmora/workspace.json", "{}", T0 + 5000);
    await tick(3000);
    expect(title(h)).toEqual(["First"]);
    h.store.stop();
  });

  it.each([
    ["a new file", (v: MemoryVault) => v.put("insights/i2.md", insightFile("i2", "New"), T0)],
    ["a removed file", (v: MemoryVault) => void v.files.delete("/vault/insights/i1.md")],
    ["today.json", (v: MemoryVault) => v.put(".velmora/today.json", JSON.stringify({ date: "2025-03-14", primaryOutcome: "Changed", top3: [], kpi: {} }), T0 + 2000)],
  ])("%s causes a reload", async (_name, change) => {
    const h = await opened();
    const before = h.store.getState().vault;
    change(h.vault);
    await tick(3000);
    expect(h.store.getState().vault).not.toBe(before);
    h.store.stop();
  });

  it("a cycle after one note changed reads that note again, and of the state files only those that changed", async () => {
    const h = await opened();
    h.vault.put("insights/i2.md", insightFile("i2", "Other"), T0 - 60_000);
    await tick(3000);
    const texts = vi.spyOn(h.vault, "readTextFiles");
    const states = vi.spyOn(h.vault, "readJsonFile");
    h.vault.put("insights/i1.md", insightFile("i1", "Second"), T0 + 1000);
    await tick(3000);
    expect(title(h)).toEqual(["Second", "Other"]);
    expect(texts.mock.calls.flatMap(([paths]) => paths)).toEqual(["/vault/insights/i1.md"]);
    expect(states).not.toHaveBeenCalled();

    h.vault.put(".velmora/today.json", JSON.stringify({ date: "2025-03-14", primaryOutcome: "Changed", top3: [], kpi: {} }), T0 + 9000);
    await tick(3000);
    expect(h.store.getState().vault.today.primaryOutcome).toBe("Changed");
    expect(states.mock.calls.map(([path]) => path)).toEqual(["/vault/.velmora/today.json"]);
    // A reload asked for otherwise (a sync pass brought files) reads every state file.
    states.mockClear();
    await h.store.reload();
    expect(states.mock.calls.length).toBeGreaterThan(5);
    h.store.stop();
  });

  it("a save of the store's own after a cycle's fingerprint is read back by the reload that cycle starts, never taken back", async () => {
    const h = await opened();
    h.vault.put("insights/i2.md", insightFile("i2", "Other"), T0 - 60_000);
    await tick(3000);
    // The next cycle's fingerprint shows a note changed and the day plan as it was; just after it, the user saves
    // the day plan (in the same second as the cycle, so the file's time tells nothing either).
    const stamp = h.vault.stampFolders.bind(h.vault);
    let saved = false;
    h.vault.stampFolders = async (folders, files) => {
      const stamps = await stamp(folders, files);
      if (!saved) {
        saved = true;
        h.store.actions.updateTodayFields({ primaryOutcome: "Mine" });
      }
      return stamps;
    };
    h.vault.put("insights/i1.md", insightFile("i1", "Second"), T0 + 4000);
    await tick(3000);
    expect(saved).toBe(true);
    expect(title(h)).toEqual(["Second", "Other"]);
    expect(h.store.getState().vault.today.primaryOutcome).toBe("Mine");
    expect(JSON.parse(h.vault.text(".velmora/today.json")!).primaryOutcome).toBe("Mine");
    h.store.stop();
  });

  it("nothing is polled while the vault opens: its own fingerprint, taken before it reads, is the one compared", async () => {
    const vault = new MemoryVault();
    vault.put("insights/i1.md", insightFile("i1", "First"), T0 - 60_000);
    let release: () => void = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    const read = vault.readTextFiles.bind(vault);
    vault.readTextFiles = async (paths) => {
      await held;
      return read(paths);
    };
    const stamps = vi.spyOn(vault, "stampFolders");
    const { store } = makeStore(vault);
    store.start();
    await tick(10_000);
    expect(stamps).toHaveBeenCalledTimes(1);
    release();
    await tick(0);
    expect(store.getState().loading).toBe(false);
    await tick(3000);
    expect(stamps).toHaveBeenCalledTimes(2);
    store.stop();
  });

  it("a change made while the vault opens is loaded by a later cycle", async () => {
    // The open reads the note, then the reading waits (a large vault) while the note changes on disk and a poll
    // cycle comes round: the change must not be taken as seen.
    const vault = new MemoryVault();
    vault.put("insights/i1.md", insightFile("i1", "First"), T0 - 60_000);
    vault.mkdirs("/vault/.velmora");
    let release: () => void = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    const read = vault.readTextFiles.bind(vault);
    vault.readTextFiles = async (paths) => {
      const texts = await read(paths);
      await held;
      return texts;
    };
    const { store } = makeStore(vault);
    store.start();
    await tick(0);
    vault.put("insights/i1.md", insightFile("i1", "Changed while opening"), T0 + 1000);
    await tick(3000);
    release();
    await tick(0);
    expect(store.getState().vault.insights.map((i) => i.title)).toEqual(["First"]);
    await tick(3000);
    expect(store.getState().vault.insights.map((i) => i.title)).toEqual(["Changed while opening"]);
    store.stop();
  });

  it("just after midnight UTC the next cycle reloads and rolls the day over", async () => {
    vi.setSystemTime(Date.parse("2025-03-14T23:59:58.000Z"));
    const vault = new MemoryVault();
    vault.put(".velmora/today.json", JSON.stringify({ date: "2025-03-14", primaryOutcome: "Ship", top3: ["a"], kpi: { tasks: 1 } }));
    const h = await openStore(vault);
    await tick(3000);
    await tick(100);
    expect(h.vault.has(".velmora/daily-logs/2025-03-14.json")).toBe(true);
    expect(h.store.getState().vault.today).toMatchObject({ primaryOutcome: "Ship", top3: [] });
    expect(JSON.parse(h.vault.text(".velmora/today.json")!).date).toBe("2025-03-15");
    h.store.stop();
  });

  it("tells its load listeners after each reload that read the vault, not after a failed read", async () => {
    const h = await opened();
    let loads = 0;
    const stop = h.store.onLoaded(() => loads++);
    await h.store.reload();
    expect(loads).toBe(1);
    h.vault.listDir = () => Promise.reject(new Error("disk gone"));
    await expect(h.store.reload()).rejects.toThrow("disk gone");
    expect(loads).toBe(1);
    stop();
    await h.store.reload().catch(() => undefined);
    h.store.stop();
  });

  it("poll cycles never overlap", async () => {
    const h = await opened();
    let inFlight = 0;
    let most = 0;
    const slow = h.vault.modifiedTime.bind(h.vault);
    h.vault.modifiedTime = async (path) => {
      inFlight++;
      most = Math.max(most, inFlight);
      await new Promise((r) => setTimeout(r, 4000));
      inFlight--;
      return slow(path);
    };
    await tick(20_000);
    expect(most).toBe(1);
    h.store.stop();
  });

  it("a reload waits while store writes are pending", async () => {
    const h = await opened();
    h.vault.latency = 1000;
    h.store.actions.markInsightUsed("i1");
    const reads = vi.spyOn(h.vault, "readFile");
    const reloaded = h.store.reload();
    await tick(500);
    expect(reads).not.toHaveBeenCalled();
    await tick(1000);
    await reloaded;
    expect(h.store.getState().vault.insights[0].status).toBe("used");
    h.store.stop();
  });

  it("a reload whose every read overlaps a store write keeps memory as it is, and the next cycle reloads", async () => {
    const h = await opened();
    const item = { id: "r", title: "t0", category: "tool", url: "", tags: [], created: "", updated: "", content: "" };
    h.store.actions.saveReferenceItem(item);
    await tick(0);
    let saves = 0;
    const list = h.vault.listDir.bind(h.vault);
    // Each read of the folders overlaps a new save: what it reads may be one save behind memory.
    h.vault.listDir = async (folder) => {
      if (folder.endsWith("/reference")) h.store.actions.saveReferenceItem({ ...item, title: `t${++saves}` });
      return list(folder);
    };
    h.vault.put("insights/i2.md", insightFile("i2", "Outside"), T0 - 60_000);
    h.vault.latency = 10;
    const reloaded = h.store.reload();
    await tick(1000);
    await reloaded;
    expect(saves).toBeGreaterThan(1);
    expect(h.store.getState().vault.reference.map((r) => r.title)).toEqual([`t${saves}`]);
    expect(title(h)).toEqual(["First"]);

    h.vault.listDir = list;
    await tick(3000);
    await tick(1000);
    expect(title(h)).toEqual(["First", "Outside"]);
    expect(h.store.getState().vault.reference.map((r) => r.title)).toEqual([`t${saves}`]);
    h.store.stop();
  });

  it("after unmount nothing polls and a late first load is dropped", async () => {
    const vault = new MemoryVault();
    vault.latency = 0;
    const { store } = makeStore(vault);
    store.start();
    store.stop();
    await flush();
    const polls = vi.spyOn(vault, "modifiedTime");
    await tick(10_000);
    expect(store.getState().loading).toBe(true);
    expect(polls).not.toHaveBeenCalled();
  });
});

describe("normalisation", () => {
  const feed = (id: string, hoursAgo: number, flagged = false) =>
    `---\nid: ${id}\nflagged: ${flagged}\ncreated: '${new Date(T0 - hoursAgo * 3_600_000).toISOString()}'\n---\n\nText ${id}\n`;

  it("archives unflagged captures of 168 hours, keeps younger and flagged ones, ages in memory only", async () => {
    const vault = new MemoryVault();
    vault.put("feed/a.md", feed("a", 167));
    vault.put("feed/b.md", feed("b", 168));
    vault.put("feed/c.md", feed("c", 500, true));
    const h = await openStore(vault);
    expect(h.store.getState().vault.feed.map((f) => [f.id, f.age])).toEqual([
      ["a", 167],
      ["c", 500],
    ]);
    expect(h.store.getState().vault.archived).toEqual([]);
    expect(h.vault.log).toContain("write archive/2025-03-14-feed-b.md");
    expect(h.vault.log).toContain("delete feed/b.md");
    await tick(3_750_000);
    expect(h.vault.log.filter((l) => l.startsWith("write feed/"))).toEqual([]);
    expect(h.vault.list("feed")).toEqual(["feed/c.md"]);
    h.store.stop();
  });

  it("a capture whose feed file could not be deleted is not archived again on the next reload", async () => {
    const vault = new MemoryVault();
    vault.put("feed/b.md", feed("b", 200));
    vault.failDeletes.add("/vault/feed/b.md");
    const h = await openStore(vault);
    await h.store.reload();
    await flush();
    vi.setSystemTime(T0 + 2 * 86_400_000);
    await h.store.reload();
    await flush();
    expect(h.vault.log.filter((l) => l.startsWith("write archive/"))).toEqual(["write archive/2025-03-14-feed-b.md"]);
    expect(h.store.getState().vault.feed).toEqual([]);
    h.store.stop();
  });

  it("a capture whose archive record could not be written keeps its feed file across reloads", async () => {
    const vault = new MemoryVault();
    vault.put("feed/b.md", feed("b", 200));
    vault.failWrites.add("/vault/archive/2025-03-14-feed-b.md");
    vi.spyOn(console, "error").mockImplementation(() => {});
    const h = await openStore(vault);
    expect(h.store.getState().writeError).toBe(SAVE_FAILED);
    await h.store.reload();
    await flush();
    expect(h.vault.list("feed")).toEqual(["feed/b.md"]);
    expect(h.vault.list("archive")).toEqual([]);
    vault.failWrites.clear();
    await h.store.reload();
    await flush();
    expect(h.vault.list("archive")).toEqual(["archive/2025-03-14-feed-b.md"]);
    expect(h.vault.list("feed")).toEqual([]);
    h.store.stop();
  });

  it("writes a project whose health changed and runs again on the hourly timer", async () => {
    const vault = new MemoryVault();
    vault.put("projects/p.md", "---\nid: p\nstatus: active\nhealth: green\nstartDate: '2025-03-10'\nsprint:\n  endDate: '2025-03-20'\nbuildLog: []\n---\n");
    vault.put("feed/a.md", feed("a", 167));
    const h = await openStore(vault);
    expect(h.vault.log).not.toContain("write projects/p.md");
    vi.setSystemTime(T0 + 2 * 3_600_000);
    await tick(150_000);
    expect(h.store.getState().vault.feed).toEqual([]);
    vi.setSystemTime(Date.parse("2025-03-18T10:00:00.000Z"));
    await tick(3_600_000);
    expect(h.store.getState().vault.projects[0].health).toBe("amber");
    expect(h.vault.log).toContain("write projects/p.md");
    h.store.stop();
  });
});

describe("navigation", () => {
  it("pushes history, caps it at 30, and adds nothing for the place already shown", async () => {
    const { store, vault } = await openStore();
    store.navigate("command");
    expect(store.getState().backStack).toEqual([]);
    for (let i = 0; i < 31; i++) store.navigate("project", { id: `p${i}` });
    const back = store.getState().backStack;
    expect(back).toHaveLength(30);
    expect(back[0]).toEqual({ view: "project", note: { id: "p0" } });
    await flush();
    expect(JSON.parse(vault.text(".velmora/workspace.json")!)).toEqual({
      activeView: "project",
      activeNoteId: "p30",
      activeNoteType: "project",
      sidebarOpen: true,
    });
    store.stop();
  });

  it("goes back and forward, and the guard holds navigation until left anyway", async () => {
    const { store } = await openStore();
    store.navigate("feed");
    store.navigate("editor", { id: "i", type: "insight" });
    store.navBack();
    expect(store.getState()).toMatchObject({ activeView: "feed", forwardStack: [{ view: "editor" }] });
    store.navForward();
    expect(store.getState().activeView).toBe("editor");
    store.setNavGuard("Unsaved insight");
    store.navigate("graph");
    expect(store.getState()).toMatchObject({ activeView: "editor", navBlock: { view: "graph", message: "Unsaved insight" } });
    store.cancelNavigation();
    store.navigate("graph");
    expect(store.getState().navBlock).not.toBeNull();
    store.proceedNavigation();
    expect(store.getState()).toMatchObject({ activeView: "graph", navBlock: null });
    store.navigate("feed");
    expect(store.getState().activeView).toBe("feed");
    store.stop();
  });
});

describe("write-error bar", () => {
  it("a failed write shows the bar; Retry writes the item as memory holds it now", async () => {
    const vault = new MemoryVault();
    vault.put("insights/i1.md", insightFile("i1"));
    const h = await openStore(vault);
    vi.spyOn(console, "error").mockImplementation(() => {});
    h.vault.failWrites.add("/vault/insights/i1.md");
    h.store.actions.markInsightUsed("i1");
    await flush();
    expect(h.store.getState()).toMatchObject({ writeError: SAVE_FAILED, canRetryWrite: true });
    await h.store.retryLastWrite();
    expect(h.store.getState().writeError).toBe(RETRY_FAILED);
    // Memory changes again before the retry; the retry writes what memory holds then.
    h.store.navigate("editor", h.store.getState().vault.insights[0] as never);
    h.store.actions.saveActiveNote({ title: "Edited" });
    await flush();
    h.vault.failWrites.clear();
    await h.store.retryLastWrite();
    expect(h.store.getState()).toMatchObject({ writeError: null, canRetryWrite: false });
    expect(h.vault.text("insights/i1.md")).toContain("status: used");
    expect(h.vault.text("insights/i1.md")).toContain("title: Edited");
    h.store.stop();
  });

  it("limit messages offer no retry, and retry with nothing failed does nothing", async () => {
    const vault = new MemoryVault();
    for (let i = 0; i < 7; i++) vault.put(`areas/a${i}.md`, `---\nid: a${i}\nname: A\n---\n`);
    const h = await openStore(vault);
    await h.store.retryLastWrite();
    expect(h.store.getState().writeError).toBeNull();
    h.store.actions.handleNewArea("Eighth");
    expect(h.store.getState()).toMatchObject({ writeError: "Area limit reached — 7 max. Archive an area first.", canRetryWrite: false });
    await h.store.retryLastWrite();
    expect(h.store.getState().writeError).toBe("Area limit reached — 7 max. Archive an area first.");
    h.store.clearWriteError();
    expect(h.store.getState().writeError).toBeNull();
    h.store.stop();
  });
});

describe("notes too large to take in whole", () => {
  const large = (front: string) => `---\n${front}---\n\n${"word ".repeat(LARGE_FILE_BYTES / 5 + 10)}`;

  // Named by its id, and filed under a name of its own: every refusal names the file that holds the note.
  it.each(["big.md", "Big notes.md"])("are never written or removed: an edit, a cleanup and an archive are refused with the reason, the file stays (%s)", async (name) => {
    const vault = new MemoryVault();
    vault.put(`insights/${name}`, large("id: big\ntitle: Big\nstatus: raw\nlinks:\n  - id: small\n    reason: r\n"));
    vault.put("insights/small.md", insightFile("small"));
    const before = vault.text(`insights/${name}`);
    const h = await openStore(vault);
    vi.spyOn(console, "error").mockImplementation(() => {});
    const big = h.store.getState().vault.insights.find((i) => i.id === "big")!;
    expect(partialNote(big)?.size).toBe(before!.length);
    const refusal = `Not changed: ${name} is larger than 2.0 MB, so it is open read-only and kept as it is on disk.`;

    h.store.navigate("editor", big as never);
    h.store.actions.saveActiveNote({ title: "Edited" });
    await flush();
    expect(h.store.getState()).toMatchObject({ writeError: refusal, canRetryWrite: false });
    h.store.clearWriteError();

    // Archiving the note it links to cleans the link out of every other note: not out of this one.
    h.store.actions.archiveInsight("small");
    await flush();
    expect(h.store.getState().writeError).toBe(refusal);
    h.store.clearWriteError();

    h.store.actions.archiveInsight("big");
    await flush();
    expect(h.store.getState().writeError).toBe(refusal);
    expect(h.store.getState().vault.insights.map((i) => i.id)).toEqual(["big"]);
    expect(vault.text(`insights/${name}`)).toBe(before);
    expect(vault.list("insights")).toEqual([`insights/${name}`]);
    expect(vault.list("archive")).toEqual(["archive/2025-03-14-insight-small.md"]);
    h.store.stop();
  });

  it("a stale capture read in part stays in the feed, and is read again only once it changed", async () => {
    const vault = new MemoryVault();
    const created = new Date(T0 - 500 * 3_600_000).toISOString();
    vault.put("feed/big.md", large(`id: big\nflagged: false\ncreated: '${created}'\n`), T0 - 60_000);
    const h = await openStore(vault);
    expect(h.store.getState().vault.feed.map((f) => [f.id, f.age])).toEqual([["big", 500]]);
    expect(vault.log.filter((l) => !l.includes(".velmora/"))).toEqual([]);
    vault.textReads.length = 0;
    await h.store.reload();
    expect(vault.textReads.filter((p) => p.endsWith(".md"))).toEqual([]);
    vault.put("feed/big.md", large(`id: big\nflagged: true\ncreated: '${created}'\n`), T0);
    await h.store.reload();
    expect(vault.textReads).toContain("/vault/feed/big.md");
    expect(h.store.getState().vault.feed[0].flagged).toBe(true);
    h.store.stop();
  });
});
