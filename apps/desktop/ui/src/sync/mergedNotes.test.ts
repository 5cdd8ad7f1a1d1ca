// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { MemoryVault } from "../vault/testing/memoryVault";
import { createMergedNoteScan } from "./mergedNotes";

const CLASH = "---\nid: a\n---\n<<<<<<< local\nmine\n=======\n-before\n-------\ntheirs\n>>>>>>> remote";

describe("the notes merged with both versions inside", () => {
  it("are the watched notes that hold a clash block, copies left out", async () => {
    const vault = new MemoryVault();
    vault.put("insights/a.md", CLASH, 1000);
    vault.put("insights/b.md", "---\nid: b\n---\nplain", 1000);
    vault.put("insights/a (conflict, dev-b, 2026-03-02).md", CLASH, 1000);
    vault.put(".velmora/content/calendar/c.md", CLASH, 1000);
    vault.put(".velmora/content/north-star.md", CLASH, 1000);
    vault.put("elsewhere/d.md", CLASH, 1000);
    const scan = createMergedNoteScan(vault, "/vault");
    expect(await scan()).toEqual([".velmora/content/calendar/c.md", ".velmora/content/north-star.md", "insights/a.md"]);
  });

  it("reads a note again only once it changed, and forgets it once settled or gone", async () => {
    const vault = new MemoryVault();
    vault.put("insights/a.md", CLASH, 1000);
    vault.put("ideas/e.md", CLASH, 1000);
    vault.put("insights/b.md", "plain", 1000);
    const scan = createMergedNoteScan(vault, "/vault");
    expect(await scan()).toEqual(["ideas/e.md", "insights/a.md"]);
    const reads = vi.spyOn(vault, "readFile");
    expect(await scan()).toEqual(["ideas/e.md", "insights/a.md"]);
    expect(reads).not.toHaveBeenCalled();
    vault.put("insights/a.md", "---\nid: a\n---\nmine, settled by hand", 2000);
    vault.files.delete("/vault/ideas/e.md");
    vault.put("insights/b.md", CLASH, 2000);
    expect(await scan()).toEqual(["insights/b.md"]);
    expect(reads.mock.calls.map(([path]) => path).sort()).toEqual(["/vault/insights/a.md", "/vault/insights/b.md"]);
  });
});
