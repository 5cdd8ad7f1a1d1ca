// @vitest-environment node
import { describe, expect, it } from "vitest";
import { fakeClockPerTest } from "../../../testing/fakeClock";
import { formatContentEntry } from "../../state/contentFiles";
import { MemoryVault } from "../../testing/memoryVault";
import { flush, openStore } from "../../testing/storeHarness";

fakeClockPerTest(Date.parse("2025-03-14T10:00:00.000Z"));

const perf = (title: string, opens: number) => ({ title, date: "2025-03-14", platform: "X", opens, clicks: 0, note: "" });

describe("content actions", () => {
  it("saves only what changed and deletes every performance entry of that date and title", async () => {
    const vault = new MemoryVault();
    vault.put(".velmora/content/north-star.md", "---\naudience: A\npromise: P\nthemes: []\n---\n\n");
    vault.put(".velmora/content/performance/2025-03-14-Post.md", formatContentEntry("performance", perf("Post", 1)));
    vault.put(".velmora/content/performance/2025-03-14-Other.md", formatContentEntry("performance", perf("Other", 2)));
    const { store, vault: v } = await openStore(vault);
    v.log.length = 0;
    store.actions.saveContent({ northStar: { audience: "B", promise: "P", themes: [] } });
    await flush();
    expect(v.log).toEqual(["write .velmora/content/north-star.md"]);
    store.actions.saveContent({ performance: [...store.getState().vault.content.performance, perf("Post", 9)] });
    await flush();
    expect(v.log.slice(1)).toEqual(["write .velmora/content/performance/2025-03-14-Post-2.md"]);
    store.actions.deletePerformanceEntry(perf("Post", 0));
    await flush();
    expect(store.getState().vault.content.performance.map((p) => p.title)).toEqual(["Other"]);
    expect(v.list(".velmora/content/performance")).toEqual([".velmora/content/performance/2025-03-14-Other.md"]);
    store.stop();
  });
});

describe("conflict copies", () => {
  const bytes = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x00, 0xff, 0xfe]);

  it("keep theirs copies the copy's bytes over the original, removes the copy and asks for a sync pass", async () => {
    const vault = new MemoryVault();
    vault.putBytes("reference/img.png", new Uint8Array([1, 2, 3]));
    vault.putBytes("reference/img (conflict, dev-2, 2025-03-14).png", bytes);
    const { store, vault: v } = await openStore(vault);
    const record = store.getState().pendingConflicts[0];
    expect(record).toEqual({ original: "reference/img.png", copy: "reference/img (conflict, dev-2, 2025-03-14).png" });
    await store.actions.resolveConflict(record, false);
    expect(v.files.get("/vault/reference/img.png")!.bytes).toEqual(bytes);
    expect(v.has(record.copy)).toBe(false);
    expect(store.getState().pendingConflicts).toEqual([]);
    expect(v.triggerCount).toBe(1);
    store.stop();
  });

  it("keep mine deletes the copy; a failing step rejects and keeps the pending list", async () => {
    const vault = new MemoryVault();
    vault.put("notes (conflict, d, 2025-03-14).md", "theirs");
    vault.put("notes.md", "mine");
    const { store, vault: v } = await openStore(vault);
    const record = store.getState().pendingConflicts[0];
    v.failDeletes.add(`/vault/${record.copy}`);
    await expect(store.actions.resolveConflict(record, true)).rejects.toContain("Permission denied");
    expect(store.getState().pendingConflicts).toHaveLength(1);
    v.failDeletes.clear();
    await store.actions.resolveConflict(record, true);
    expect(v.text("notes.md")).toBe("mine");
    expect(v.list().filter((p) => !p.startsWith(".velmora"))).toEqual(["notes.md"]);
    store.stop();
  });

  it.each([
    [{ original: "../outside.md", copy: "a (conflict, d, x).md" }],
    [{ original: "a.md", copy: "/etc/passwd" }],
    [{ original: "a.md", copy: "sub/../../x" }],
  ])("refuses a path that leaves the vault: %j", async (record) => {
    const { store, vault: v } = await openStore();
    await expect(store.actions.resolveConflict(record, false)).rejects.toThrow("outside the vault");
    expect(v.log).not.toContain("delete");
    store.stop();
  });

  it("dismissed copies are remembered for the run", async () => {
    const vault = new MemoryVault();
    vault.put("a (conflict, d, 2025-03-14).md", "x");
    const { store } = await openStore(vault);
    store.actions.dismissAllConflicts();
    expect(store.getState().pendingConflicts).toEqual([]);
    expect(store.actions.isDismissedConflict("a (conflict, d, 2025-03-14).md")).toBe(true);
    await flush();
    store.stop();
  });
});
