// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import { advanceTime, fakeClockPerTest } from "../../../testing/fakeClock";
import { LARGE_FILE_BYTES } from "../../io/vaultIO";
import { MemoryVault } from "../../testing/memoryVault";
import { flush, insightFile, openStore } from "../../testing/storeHarness";
import type { VaultStore } from "../vaultStore";

const T0 = Date.parse("2025-03-14T10:00:00.000Z");

fakeClockPerTest(T0);
afterEach(() => {
  vi.restoreAllMocks();
});

const linking = (id: string, to: string) =>
  insightFile(id).replace("links: []", `links:\n  - id: ${to}\n    reason: r\n    direction: lateral`);

describe("archiving", () => {
  it("archives an insight: record first, then the file deleted; links to it removed from the others", async () => {
    const vault = new MemoryVault();
    vault.put("insights/a.md", insightFile("a"));
    vault.put("insights/b.md", linking("b", "a"));
    vault.put("insights/c.md", linking("c", "a"));
    vault.put("insights/d.md", insightFile("d"));
    const { store, vault: v } = await openStore(vault);
    v.log.length = 0;
    store.actions.archiveInsight("a");
    const state = store.getState();
    expect(state.activeView).toBe("insights");
    expect(state.vault.insights.map((i) => [i.id, i.links.length])).toEqual([["b", 0], ["c", 0], ["d", 0]]);
    expect(state.vault.archived[0]).toMatchObject({ type: "insight", archivedAt: "2025-03-14", item: { id: "a" } });
    await flush();
    const log = v.log.filter((l) => !l.includes("workspace"));
    expect([...log].sort()).toEqual(["delete insights/a.md", "write archive/2025-03-14-insight-a.md", "write insights/b.md", "write insights/c.md"]);
    expect(log.indexOf("write archive/2025-03-14-insight-a.md")).toBeLessThan(log.indexOf("delete insights/a.md"));
    store.stop();
  });

  it("a failed archive write leaves the item's file in place", async () => {
    const vault = new MemoryVault();
    vault.put("insights/a.md", insightFile("a"));
    vault.failWrites.add("/vault/archive/2025-03-14-insight-a.md");
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { store, vault: v } = await openStore(vault);
    store.actions.archiveInsight("a", { stay: true });
    await flush();
    expect(store.getState().activeView).toBe("command");
    expect(v.has("insights/a.md")).toBe(true);
    expect(store.getState().writeError).not.toBeNull();
    store.stop();
  });

  it("archiving a connection cleans ideas and big ideas; a project cleans areas", async () => {
    const vault = new MemoryVault();
    vault.put("connections/c.md", "---\nid: c\n---\n");
    vault.put("ideas/d.md", "---\nid: d\nsourceConnections:\n  - c\n  - x\n---\n");
    vault.put("big-ideas/b.md", "---\nid: b\nsourceConnections:\n  - c\n---\n");
    vault.put("projects/p.md", "---\nid: p\nstatus: paused\n---\n");
    vault.put("areas/a.md", "---\nid: a\nactiveProjects:\n  - p\n---\n");
    vault.put("areas/z.md", "---\nid: z\nactiveProjects: []\n---\n");
    const { store, vault: v } = await openStore(vault);
    v.log.length = 0;
    store.actions.archiveConnection("c");
    expect(store.getState().activeView).toBe("connections");
    store.actions.archiveProject("p");
    expect(store.getState().activeView).toBe("command");
    await flush();
    expect(store.getState().vault.ideas[0].sourceConnections).toEqual(["x"]);
    expect(store.getState().vault.bigIdeas[0].sourceConnections).toEqual([]);
    expect(store.getState().vault.areas.map((a) => a.activeProjects)).toEqual([[], []]);
    expect(v.log.filter((l) => !l.includes("workspace")).sort()).toEqual([
      "delete connections/c.md",
      "delete projects/p.md",
      "write archive/2025-03-14-connection-c.md",
      "write archive/2025-03-14-project-p.md",
      "write areas/a.md",
      "write big-ideas/b.md",
      "write ideas/d.md",
    ]);
    store.stop();
  });

  it("archives the closing copy of a project when one is given", async () => {
    const vault = new MemoryVault();
    vault.put("projects/p.md", "---\nid: p\nstatus: active\n---\n");
    const { store, vault: v } = await openStore(vault);
    store.actions.archiveProject("p", { id: "p", status: "completed", closureNotes: "done" });
    await flush();
    expect(v.text("archive/2025-03-14-project-p.md")).toContain("closureNotes: done");
    store.stop();
  });
});

describe("restoring and deleting archived items", () => {
  const record = (date: string) => `---\nid: f\ntext: old\nreaction: ''\nflagged: true\nage: 300\narchivedAt: '${date}'\narchiveType: feed\n---\n\n`;

  it("restores from the first record and removes every record of that id", async () => {
    const vault = new MemoryVault();
    vault.put("archive/2025-03-01-feed-f.md", record("2025-03-01"));
    vault.put("archive/2025-03-02-feed-f.md", record("2025-03-02"));
    const { store, vault: v } = await openStore(vault);
    store.actions.restoreArchivedItem("f");
    await flush();
    expect(store.getState().vault.archived).toEqual([]);
    expect(store.getState().vault.feed.map((f) => f.id)).toEqual(["f"]);
    expect(v.list("archive")).toEqual([]);
    expect(v.text("feed/f.md")).toBe("---\nid: f\nflagged: true\n---\n\nold\n");
    store.stop();
  });

  // Notes written elsewhere, archived, and restored after a reload read their records back from the archive.
  it.each([
    ["reference/Reading list.md", "Reading list", (s: VaultStore) => s.actions.archiveReferenceItem("Reading list"), "  Some *books*\r\n\r\n- one\r\n\r\n\r\n"],
    [
      "insights/a.md",
      "a",
      (s: VaultStore) => s.actions.archiveInsight("a", { stay: true }),
      "---\r\nid: a\r\naliases: [alpha]\r\ntitle:   'Kept as written'   # mine\r\nsource: https://example.com\r\n---\r\nText\r\n## Possible Use\r\nLater",
    ],
    [
      "projects/p.md",
      "p",
      (s: VaultStore) => s.actions.archiveProject("p"),
      "---\nid: p\nstatus: paused\ncssclasses:\n  - wide\n---\n\n\n## Research Notes\n\nx\n",
    ],
  ])("a restore of %s writes the file back byte for byte", async (path, id, archive, text) => {
    const vault = new MemoryVault();
    vault.put(path, text);
    const { store, vault: v } = await openStore(vault);
    archive(store);
    await flush();
    expect(v.has(path)).toBe(false);
    await store.reload();
    expect(store.getState().vault.archived.map((r) => r.item.id)).toEqual([id]);
    store.actions.restoreArchivedItem(id);
    await flush();
    expect(store.getState().writeError).toBeNull();
    expect(v.text(path)).toBe(text);
    expect(v.list("archive")).toEqual([]);
    store.stop();
  });

  it("a restore before the vault is read again writes the file back as it was too", async () => {
    // A body the program would lay out otherwise: its heading in other letters, no empty lines, CRLF.
    const text = "---\r\nid: a\r\naliases: [x]\r\n---\r\nText\r\n## possible use\r\nLater\r\n";
    const vault = new MemoryVault();
    vault.put("insights/a.md", text);
    const { store, vault: v } = await openStore(vault);
    store.actions.archiveInsight("a", { stay: true });
    await flush();
    expect(v.has("insights/a.md")).toBe(false);
    store.actions.restoreArchivedItem("a");
    await flush();
    expect(store.getState().writeError).toBeNull();
    expect(v.text("insights/a.md")).toBe(text);
    store.stop();
  });

  it("an item restored while its record is still being written keeps its file", async () => {
    const vault = new MemoryVault();
    vault.put("insights/a.md", insightFile("a", "Kept"));
    const { store, vault: v } = await openStore(vault);
    v.latency = 20;
    store.actions.archiveInsight("a", { stay: true });
    // The record's write has started and not ended.
    await advanceTime(5);
    store.actions.restoreArchivedItem("a");
    for (let i = 0; i < 10; i++) await advanceTime(20);
    expect(store.getState().writeError).toBeNull();
    expect(v.text("insights/a.md")).toBe(insightFile("a", "Kept"));
    expect(v.list("archive")).toEqual([]);
    store.stop();
  });

  it("a note whose record could not also hold its file's text is archived without the text, and stays in the archive", async () => {
    // 1.2 MB of text: the record holds it once as the item's field, and the file's text would add it again, past
    // what a load reads of a file whole.
    const content = "A long reference text. ".repeat(52_000).trim();
    const text = `---\nid: big\ntitle: Big\n---\n\n${content}\n`;
    const vault = new MemoryVault();
    vault.put("reference/big.md", text);
    const { store, vault: v } = await openStore(vault);
    store.actions.archiveReferenceItem("big");
    await flush();
    expect(v.has("reference/big.md")).toBe(false);
    const [recordFile] = v.list("archive");
    expect(v.files.get(`/vault/${recordFile}`)!.bytes.length).toBeLessThanOrEqual(LARGE_FILE_BYTES);
    await store.reload();
    expect(store.getState().unreadableFiles).toEqual([]);
    expect(store.getState().vault.archived.map((r) => r.item.id)).toEqual(["big"]);
    store.actions.restoreArchivedItem("big");
    await flush();
    expect(store.getState().writeError).toBeNull();
    expect(v.text("reference/big.md")).toBe(text);
    store.stop();
  });

  // A record written by hand, or by another program, may lack keys its kind's views count on (an insight's `links`).
  it.each([
    ["insight", "insights"],
    ["connection", "connections"],
    ["feed", "feed"],
  ] as const)("a restored %s written by hand is in memory what a load makes of the file it writes", async (kind, list) => {
    const vault = new MemoryVault();
    vault.put(`archive/2025-03-01-${kind}-x.md`, `---\nid: x\ntitle: By hand\narchivedAt: '2025-03-01'\narchiveType: ${kind}\n---\n`);
    const { store } = await openStore(vault);
    store.actions.restoreArchivedItem("x");
    await flush();
    expect(store.getState().writeError).toBeNull();
    const restored = JSON.stringify(store.getState().vault[list]);
    await store.reload();
    expect(restored).toBe(JSON.stringify(store.getState().vault[list]));
    store.stop();
  });

  it("permanent deletion tolerates an archive file that is already gone", async () => {
    const vault = new MemoryVault();
    vault.put("archive/2025-03-01-feed-f.md", record("2025-03-01"));
    const { store, vault: v } = await openStore(vault);
    v.files.delete("/vault/archive/2025-03-01-feed-f.md");
    store.actions.permanentlyDeleteArchivedItem("f");
    await flush();
    expect(store.getState()).toMatchObject({ writeError: null });
    expect(store.getState().vault.archived).toEqual([]);
    store.stop();
  });

  it("a restored unflagged capture older than 168 hours stays until the next normalisation archives it again", async () => {
    const vault = new MemoryVault();
    vault.put("archive/2025-03-01-feed-f.md", record("2025-03-01").replace("flagged: true", "flagged: false").replace("age: 300", `created: '2025-03-01T00:00:00.000Z'`));
    const { store, vault: v } = await openStore(vault);
    store.actions.restoreArchivedItem("f");
    await flush();
    expect(store.getState().vault.feed.map((f) => f.id)).toEqual(["f"]);
    store.normalise();
    await flush();
    expect(store.getState().vault.feed).toEqual([]);
    expect(v.list("archive")).toEqual(["archive/2025-03-14-feed-f.md"]);
    expect(v.has("feed/f.md")).toBe(false);
    store.stop();
  });
});
