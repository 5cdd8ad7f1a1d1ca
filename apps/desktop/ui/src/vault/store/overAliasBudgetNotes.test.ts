// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeClockPerTest } from "../../testing/fakeClock";
import { MemoryVault } from "../testing/memoryVault";
import { flush, openStore } from "../testing/storeHarness";
import { nearBudgetIdea, noteWith } from "../testing/aliasNotes";
import { OVER_ALIAS_BUDGET } from "../state/aliasLoadBudget";

fakeClockPerTest(Date.parse("2025-03-14T10:00:00Z"));
afterEach(() => vi.restoreAllMocks());

describe("notes left out because the vault's aliases would expand too far", () => {
  it("are listed among the files not loaded, and never written, when the notes beside them are edited and cleaned", async () => {
    const vault = new MemoryVault();
    vault.put("connections/c.md", "---\nid: c\ntitle: Source\n---\n");
    const path = (i: number) => `ideas/n${String(i).padStart(3, "0")}.md`;
    // The first idea and the last ones name the connection.
    for (let i = 1; i <= 210; i++) {
      const text = nearBudgetIdea(`n${String(i).padStart(3, "0")}`);
      vault.put(path(i), noteWith(i === 1 || i > 200 ? text.replace("type: idea\n", "type: idea\nsourceConnections: [c]\n") : text));
    }
    const before = new Map(Array.from({ length: 210 }, (_, i) => [path(i + 1), vault.text(path(i + 1))]));
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const h = await openStore(vault);

    const { unreadableFiles, vault: loaded } = h.store.getState();
    const left = unreadableFiles.map((f) => `ideas/${f.file}`);
    expect(left.length).toBeGreaterThan(0);
    expect(unreadableFiles.every((f) => f.reason === OVER_ALIAS_BUDGET)).toBe(true);
    expect(loaded.ideas.length + left.length).toBe(210);

    // Archiving the connection cleans it out of the loaded idea that names it, an edit saves another idea, and a
    // reload reads the vault again: not one of the files left out is touched, though some name the connection too.
    const cleaned = loaded.ideas.filter((idea) => idea.sourceConnections?.includes("c")).map((idea) => `write ideas/${idea.id}.md`);
    expect(left.filter((file) => before.get(file)!.includes("sourceConnections: [c]")).length).toBeGreaterThan(0);
    h.store.actions.archiveConnection("c");
    await flush();
    expect(vault.log.filter((entry) => entry.startsWith("write ideas/"))).toEqual(cleaned);
    const second = h.store.getState().vault.ideas[1];
    h.store.actions.saveIdeaNote({ ...second, title: "Edited" });
    await flush();
    await h.store.reload();
    expect(vault.text(path(2))).toContain("title: Edited");
    expect(vault.log.filter((entry) => entry.startsWith("write ideas/"))).toEqual([...cleaned, `write ${path(2)}`]);
    for (const file of left) expect(vault.text(file)).toBe(before.get(file));
    expect(vault.log.filter((entry) => left.some((file) => entry.endsWith(file)))).toEqual([]);
    h.store.stop();
  });
});
