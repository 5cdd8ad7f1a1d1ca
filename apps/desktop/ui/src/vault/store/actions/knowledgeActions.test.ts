// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeClockPerTest } from "../../../testing/fakeClock";
import type { Connection, FeedItem, Insight } from "../../formats/types";
import { MemoryVault } from "../../testing/memoryVault";
import { flush, insightFile, openStore } from "../../testing/storeHarness";

const T0 = Date.parse("2025-03-14T10:00:00.000Z");

fakeClockPerTest(T0);
afterEach(() => {
  vi.restoreAllMocks();
});

const capture = (text: string, reaction = ""): FeedItem => ({ id: "f1", text, reaction, flagged: true, created: new Date(T0).toISOString(), age: 0 });

describe("captures and insights", () => {
  it("turns a capture into a raw insight, counts it today, and deletes the capture once the insight is written", async () => {
    const vault = new MemoryVault();
    vault.put("feed/f1.md", "---\nid: f1\nflagged: true\n---\n\nx\n");
    const { store, vault: v } = await openStore(vault);
    v.log.length = 0;
    const text = "a".repeat(58) + "😀😀" + "b".repeat(20);
    const insight = store.actions.prepareFeedInsight(capture(text));
    expect(insight).toMatchObject({ id: "id-1", title: "a".repeat(58) + "😀😀", preview: text, status: "raw", tags: ["#raw"], isNew: true });
    expect(store.actions.prepareFeedInsight(capture("t", "r")).preview).toBe("t\n\n→ r");
    await flush();
    const state = store.getState();
    expect(state.vault.feed).toEqual([]);
    expect(state.vault.insights.map((i) => i.id)).toEqual(["id-2", "id-1"]);
    expect(state.vault.today.kpi).toMatchObject({ insights: 2, notesProcessed: 2 });
    expect(v.log.slice(0, 3)).toEqual(["write insights/id-1.md", "write .velmora/today.json", "write insights/id-2.md"]);
    expect(v.has("feed/f1.md")).toBe(false);
    store.stop();
  });

  it("a reload between the conversion and the editor's guard keeps the insight new in the editor", async () => {
    const vault = new MemoryVault();
    vault.put("feed/f1.md", "---\nid: f1\nflagged: true\n---\n\nx\n");
    const { store, vault: v } = await openStore(vault);
    const insight = store.actions.prepareFeedInsight(capture("Constraints breed creative solutions"));
    store.navigate("editor", insight as never);
    await flush();
    expect(v.has("insights/id-1.md")).toBe(true);
    // The editor has not set its guard yet (its view is still loading) when the poll's reload lands.
    await store.reload();
    expect(store.getState().activeNote).toMatchObject({ id: "id-1", isNew: true });
    expect(store.getState().vault.insights.map((i) => i.id)).toEqual(["id-1"]);
    store.actions.saveActiveNote({ title: "Constraints breed creative solutions", preview: "Constraints breed creative solutions — limits focus the search" });
    await flush();
    expect(store.getState().activeNote).toMatchObject({ id: "id-1", isNew: false });
    expect(v.text("insights/id-1.md")).toContain("limits focus the search");
    // Once saved, a change on disk reaches the open note again.
    v.put("insights/id-1.md", insightFile("id-1", "Edited elsewhere"));
    await store.reload();
    expect(store.getState().activeNote).toMatchObject({ id: "id-1", title: "Edited elsewhere" });
    store.stop();
  });

  it("Retry after a failed insight write writes the insight and takes the capture out of the feed folder", async () => {
    const vault = new MemoryVault();
    vault.put("feed/f1.md", "---\nid: f1\nflagged: true\n---\n\nx\n");
    const { store, vault: v } = await openStore(vault);
    vi.spyOn(console, "error").mockImplementation(() => {});
    v.failWrites.add("/vault/insights/id-1.md");
    store.actions.prepareFeedInsight(capture("x"));
    await flush();
    expect(store.getState().canRetryWrite).toBe(true);
    expect(v.has("feed/f1.md")).toBe(true);
    v.failWrites.clear();
    await store.retryLastWrite();
    await flush();
    expect(v.has("insights/id-1.md")).toBe(true);
    expect(v.has("feed/f1.md")).toBe(false);
    await store.reload();
    await flush();
    expect(store.getState().vault.feed).toEqual([]);
    store.stop();
  });

  it("saves the active insight; does nothing while a connection is active", async () => {
    const vault = new MemoryVault();
    vault.put("insights/i1.md", insightFile("i1"));
    const { store, vault: v } = await openStore(vault);
    store.navigate("connection-editor", { id: "c", type: "connection" });
    store.actions.saveActiveNote({ title: "Nope" });
    expect(store.getState().vault.insights[0].title).toBe("T");
    store.navigate("editor", store.getState().vault.insights[0] as never);
    store.actions.saveActiveNote({ title: "New title" });
    await flush();
    expect(store.getState().activeNote).toMatchObject({ title: "New title", updated: "2025-03-14", isNew: false });
    expect(v.text("insights/i1.md")).toContain("title: New title");
    store.stop();
  });

  it("links: raw becomes linked, used stays used, the same link twice gives two", async () => {
    const vault = new MemoryVault();
    vault.put("insights/i1.md", insightFile("i1"));
    vault.put("insights/i2.md", insightFile("i2").replace("status: raw", "status: used"));
    const { store } = await openStore(vault);
    const [i1, i2] = store.getState().vault.insights;
    store.navigate("editor", i1 as never);
    store.actions.handleLinkSave({ to: i2, reason: "r", direction: "lateral" });
    expect(store.getState().activeNote).toMatchObject({ status: "linked", links: [{ id: "i2", reason: "r", direction: "lateral" }] });
    store.navigate("editor", store.getState().vault.insights.find((i) => i.id === "i2") as never);
    store.actions.handleLinkSave({ to: i1, reason: "x", direction: "upstream" });
    store.actions.handleLinkSave({ to: i1, reason: "x", direction: "upstream" });
    const saved = store.getState().activeNote as unknown as Insight;
    expect(saved.status).toBe("used");
    expect(saved.links).toHaveLength(2);
    store.stop();
  });
});

describe("connections and maps of content", () => {
  const connection = (id: string, tags: string[]): Connection => ({
    id, title: id, sources: [], bridge: "", created: "2025-03-14", updated: "2025-03-14", type: "connection", tags, body: "", isNew: true,
  });

  it("recomputes candidates, writes them only when they change, and confirms one into a map", async () => {
    const { store, vault: v } = await openStore();
    store.actions.saveConnectionNote(connection("c1", ["#linked", "#Deep-Work"]));
    store.actions.saveConnectionNote(connection("c2", [" #deep-work"]));
    await flush();
    expect(v.log.filter((l) => l.includes("moc-candidates"))).toEqual([]);
    store.actions.saveConnectionNote(connection("c3", ["#deep-work"]));
    store.actions.saveConnectionNote(connection("c4", ["deep-work"]));
    await flush();
    expect(store.getState().vault.moc_candidates).toEqual([{ id: "id-1", theme: "deep work", count: 3, notes: ["c3", "c2", "c1"] }]);
    expect(v.log.filter((l) => l.includes("moc-candidates"))).toEqual(["write .velmora/moc-candidates.json"]);
    expect(store.getState().vault.connections.every((c) => c.isNew === false)).toBe(true);
    store.actions.saveConnectionNote(connection("c5", ["#deep-work"]));
    store.actions.confirmMoc("id-1");
    await flush();
    const moc = store.getState().vault.mocs[0];
    expect(moc).toMatchObject({ theme: "deep work", tag: "deep-work", status: "active", contributingNotes: ["c5", "c3", "c2", "c1"] });
    expect(moc.purpose).toBe('Emerging pattern around "deep work" from 4 Connection Notes.');
    expect(v.has(`mocs/${moc.id}.md`)).toBe(true);
    store.actions.saveConnectionNote(connection("c6", ["#deep-work"]));
    expect(store.getState().vault.moc_candidates).toEqual([]);
    store.actions.archiveMoc(moc.id);
    store.actions.saveConnectionNote(connection("c7", ["#deep-work"]));
    expect(store.getState().vault.moc_candidates.map((c) => c.theme)).toEqual(["deep work"]);
    await flush();
    expect(v.text(`mocs/${moc.id}.md`)).toContain("status: archived");
    store.actions.deleteMoc(moc.id);
    await flush();
    expect(v.has(`mocs/${moc.id}.md`)).toBe(false);
    store.stop();
  });

  it("rewrites the candidates when their notes change under the same id and count, so a map confirmed after a reload takes them", async () => {
    const vault = new MemoryVault();
    const file = (id: string) =>
      `---\nid: ${id}\ntitle: ${id}\nsources: []\nbridge: b\ncreated: '2025-03-01'\nupdated: '2025-03-01'\ntype: connection\ntags:\n  - '#linked'\n  - '#systems'\n---\n`;
    for (const id of ["c1", "c2", "c3"]) vault.put(`connections/${id}.md`, file(id));
    // Written before c3 took the tag from a connection that has since gone (another device, a hand edit).
    vault.put(".velmora/moc-candidates.json", JSON.stringify([{ id: "k1", theme: "systems", count: 3, notes: ["c1", "c2", "gone"] }]));
    const { store, vault: v } = await openStore(vault);
    const [c1] = store.getState().vault.connections;
    store.actions.saveConnectionNote({ ...c1, bridge: "changed" });
    await flush();
    expect(JSON.parse(v.text(".velmora/moc-candidates.json")!)).toEqual([{ id: "k1", theme: "systems", count: 3, notes: ["c1", "c2", "c3"] }]);
    v.log.length = 0;
    store.actions.saveConnectionNote({ ...c1, bridge: "again" });
    await flush();
    expect(v.log.filter((l) => l.includes("moc-candidates"))).toEqual([]);
    await store.reload();
    store.actions.confirmMoc("k1");
    expect(store.getState().vault.mocs[0].contributingNotes).toEqual(["c1", "c2", "c3"]);
    store.stop();
  });
});

describe("feed, sparks, ideas and reference", () => {
  it("writes and removes their files", async () => {
    const { store, vault: v } = await openStore();
    store.actions.addFeedItem(capture("hello"));
    store.actions.updateFeedItem("f1", { flagged: false });
    store.actions.updateFeedItem("missing", { flagged: false });
    store.actions.saveSpark({ id: "s1", title: "S" });
    store.actions.saveIdeaNote({ id: "d1", title: "I", body: "B", context: "" } as never);
    store.actions.saveBigIdeaNote({ id: "b1", title: "B", thesis: "T" } as never);
    store.actions.saveReferenceItem({ id: "r1", title: "R", content: "C" } as never);
    await flush();
    expect(v.text("feed/f1.md")).toContain("flagged: false");
    expect(v.list().filter((p) => !p.startsWith(".velmora"))).toEqual(["big-ideas/b1.md", "feed/f1.md", "ideas/d1.md", "reference/r1.md", "sparks/s1.md"]);
    store.actions.deleteSpark("s1");
    await flush();
    expect(v.has("sparks/s1.md")).toBe(false);
    expect(store.getState().vault.sparks).toEqual([]);
    store.stop();
  });
});
