// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeClockPerTest } from "../../testing/fakeClock";
import { unreadableFile } from "../formats/unreadableFiles";
import { MemoryVault } from "../testing/memoryVault";
import { flush, insightFile, openStore } from "../testing/storeHarness";
import { createUnreadableWarnings } from "./unreadableWarnings";

const T0 = Date.parse("2025-03-14T10:00:00.000Z");

fakeClockPerTest(T0);
afterEach(() => {
  vi.restoreAllMocks();
});

describe("createUnreadableWarnings", () => {
  it("warns once per file and version, again after a change, and again when a fixed file breaks again", () => {
    const heard: string[] = [];
    const warn = createUnreadableWarnings((message, reason) => heard.push(`${message} ${reason}`));
    const a1 = unreadableFile("insights", "/v/insights/a.md", "Missing required field: id", "one");
    const a2 = unreadableFile("insights", "/v/insights/a.md", "Missing required field: id", "two");
    const b = unreadableFile("sparks", "/v/sparks/b.md", "Could not be read: denied", null);
    warn([a1, b]);
    warn([a1, b]);
    warn([a2, b]);
    warn([b]);
    warn([a2, b]);
    expect(heard).toEqual([
      "Failed to parse /v/insights/a.md: Missing required field: id",
      "Failed to parse /v/sparks/b.md: Could not be read: denied",
      "Failed to parse /v/insights/a.md: Missing required field: id",
      "Failed to parse /v/insights/a.md: Missing required field: id",
    ]);
  });
});

describe("note files the store leaves out", () => {
  it("are listed in the store's state and warned of once, not at every reload", async () => {
    const vault = new MemoryVault();
    vault.put("insights/good.md", insightFile("good"));
    for (let i = 0; i < 30; i++) vault.put(`insights/dropped-${String(i).padStart(2, "0")}.md`, `# Dropped note ${i}\n\nNo front matter.\n`);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { store, vault: v } = await openStore(vault);
    const listed = store.getState().unreadableFiles;
    expect(listed).toHaveLength(30);
    expect(listed[0]).toMatchObject({ folder: "insights", file: "dropped-00.md", reason: 'No front matter (a "---" block with an id)' });
    expect(warn).toHaveBeenCalledTimes(30);

    await store.reload();
    await store.reload();
    expect(warn).toHaveBeenCalledTimes(30);
    expect(store.getState().unreadableFiles).toBe(listed);

    v.put("insights/dropped-05.md", "still no front matter, but changed");
    v.put("insights/dropped-06.md", insightFile("fixed"));
    await store.reload();
    expect(warn).toHaveBeenCalledTimes(31);
    expect(warn.mock.calls[30][0]).toBe("Failed to parse /vault/insights/dropped-05.md:");
    expect(store.getState().unreadableFiles).toHaveLength(29);
    expect(store.getState().vault.insights.map((i) => i.id)).toEqual(["fixed", "good"]);
    store.stop();
  });
});

describe("files without an id", () => {
  const doc = (n: number) => `# Document ${n}\n\nSome documentation written elsewhere.\n`;

  it("each reference file is its own item: renaming or archiving one touches that file only", async () => {
    const vault = new MemoryVault();
    for (let n = 1; n <= 100; n++) vault.put(`reference/doc-${String(n).padStart(3, "0")}.md`, doc(n));
    const { store, vault: v } = await openStore(vault);
    const reference = store.getState().vault.reference;
    expect(new Set(reference.map((r) => r.id)).size).toBe(100);
    // Loading wrote nothing into the files (only the day's own state file).
    expect(v.log.filter((l) => !l.startsWith("write .velmora/"))).toEqual([]);

    v.log.length = 0;
    const second = reference[1];
    store.actions.saveReferenceItem({ ...second, title: "Renamed" });
    store.actions.archiveReferenceItem(reference[2].id);
    await flush();
    const after = store.getState().vault.reference;
    expect(after.filter((r) => r.title === "Renamed").map((r) => r.id)).toEqual(["doc-002"]);
    expect(after).toHaveLength(99);
    expect(store.getState().writeError).toBeNull();
    expect(v.log.filter((l) => !l.startsWith("write .velmora/"))).toEqual([
      "write reference/doc-002.md",
      "write archive/2025-03-14-reference-doc-003.md",
      "delete reference/doc-003.md",
    ]);
    // Only what the user changed: the file's name stays its id.
    expect(v.text("reference/doc-002.md")).toBe("---\ntitle: Renamed\n---\n\n# Document 2\n\nSome documentation written elsewhere.\n");
    expect(v.text("reference/doc-001.md")).toBe(doc(1));

    await store.reload();
    expect(store.getState().vault.reference.map((r) => r.id).slice(0, 3)).toEqual(["doc-001", "doc-002", "doc-004"]);
    expect(store.getState().unreadableFiles).toEqual([]);
    store.stop();
  });

  it("deleting one spark or one map of content removes that file only", async () => {
    const vault = new MemoryVault();
    for (let n = 1; n <= 10; n++) vault.put(`sparks/s${n}.md`, `---\ntitle: Spark ${n}\n---\n`);
    for (let n = 1; n <= 3; n++) vault.put(`mocs/m${n}.md`, `---\ntheme: Map ${n}\n---\n`);
    const { store, vault: v } = await openStore(vault);
    v.log.length = 0;
    store.actions.deleteSpark("s4");
    store.actions.deleteMoc("m2");
    await flush();
    expect(store.getState().vault.sparks.map((s) => s.title)).toEqual(["Spark 1", "Spark 10", "Spark 2", "Spark 3", "Spark 5", "Spark 6", "Spark 7", "Spark 8", "Spark 9"]);
    expect(store.getState().vault.mocs.map((m) => m.id)).toEqual(["m1", "m3"]);
    expect(v.log).toEqual(["delete sparks/s4.md", "delete mocs/m2.md"]);
    expect(store.getState().writeError).toBeNull();
    store.stop();
  });

  it("two files with one id: the first in file-name order loads, the second is listed and never touched", async () => {
    const vault = new MemoryVault();
    vault.put("reference/a.md", "---\nid: shared\ntitle: First\n---\n");
    vault.put("reference/b.md", "---\nid: shared\ntitle: Second\n---\n");
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const { store, vault: v } = await openStore(vault);
    expect(store.getState().vault.reference.map((r) => r.title)).toEqual(["First"]);
    expect(store.getState().unreadableFiles.map((f) => [f.file, f.reason])).toEqual([["b.md", 'Same id as a.md ("shared"): only that file is loaded']]);
    store.stop();
    expect(v.log.filter((l) => !l.startsWith("write .velmora/"))).toEqual([]);
  });
});
