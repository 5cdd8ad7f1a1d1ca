// @vitest-environment node
import { describe, expect, it } from "vitest";
import { MemoryVault } from "../testing/memoryVault";
import { nearBudgetIdea, noteWith } from "../testing/aliasNotes";
import { aliasGrowth, expandedSize, VAULT_ALIAS_BUDGET } from "../formats/aliasBudget";
import { parseNoteText } from "../formats/noteParse";
import { parseIdea } from "../formats/kinds/idea";
import { OVER_ALIAS_BUDGET } from "./aliasLoadBudget";
import { readVault, VaultLoadCache } from "./readVault";

const NOW = Date.parse("2026-03-02T09:00:00Z");
const name = (i: number) => `n${String(i).padStart(3, "0")}`;

/** What one near-bound idea counts against the vault's load (every one of `name`'s ids is as long). */
function chargeOfOne(): number {
  const text = noteWith(nearBudgetIdea(name(1)));
  const parse = parseNoteText({ path: "/vault/ideas/n001.md", text, size: text.length, mtime: 1, whole: true }, parseIdea);
  return parse !== null && "item" in parse ? (parse.aliasCharge ?? 0) : 0;
}

/** A vault of `count` ideas each just under a note's bound, and two ordinary ideas that use anchors. */
function nearBudgetVault(count: number): { vault: MemoryVault; bytes: number } {
  const vault = new MemoryVault();
  vault.mkdirs("/vault/.velmora");
  let bytes = 0;
  const put = (path: string, text: string) => {
    vault.put(path, text);
    bytes += text.length;
  };
  put("ideas/a-plain.md", noteWith("id: a-plain\ntitle: Plain\ntags: &t [x, y]\nalso: *t\n"));
  put("ideas/a-defaults.md", noteWith("id: a-defaults\nd: &d {status: draft, owner: me}\nweb: *d\nprint: *d\nmail: *d\n"));
  for (let i = 1; i <= count; i++) put(`ideas/${name(i)}.md`, noteWith(nearBudgetIdea(name(i))));
  return { vault, bytes };
}

describe("the vault's load of notes with aliases", () => {
  it("takes 300 notes just under a note's bound until the vault's total, lists the rest with the reason, and holds them in proportion to their bytes", async () => {
    const { vault, bytes } = nearBudgetVault(300);
    const { vault: loaded, unreadable } = await readVault(vault, "/vault", NOW);

    const fits = Math.floor(VAULT_ALIAS_BUDGET / chargeOfOne());
    expect(fits).toBeGreaterThan(100);
    expect(fits).toBeLessThan(300);
    expect(loaded.ideas.map((idea) => idea.id)).toEqual(["a-defaults", "a-plain", ...Array.from({ length: fits }, (_, i) => name(i + 1))]);
    expect(unreadable.map((file) => [file.folder, file.file, file.reason])).toEqual(
      Array.from({ length: 300 - fits }, (_, i) => ["ideas", `${name(fits + i + 1)}.md`, OVER_ALIAS_BUDGET]),
    );

    // Every list shared among the places that name it is held once: what memory holds of the loaded notes grows with
    // their bytes, and what they stand for once expanded by no more than the vault's total beyond that.
    let held = 0;
    let growth = 0;
    for (const idea of loaded.ideas) {
      const size = expandedSize(idea, Number.MAX_SAFE_INTEGER) as number;
      held += size - aliasGrowth(idea);
      growth += aliasGrowth(idea);
    }
    expect(held).toBeLessThan(2 * bytes);
    expect(growth).toBeLessThanOrEqual(4 * bytes + VAULT_ALIAS_BUDGET);
  });

  it("counts folder by folder in load order, leaves a note filed under its own name out of where notes are filed, and gives the same load again", async () => {
    const { vault } = nearBudgetVault(Math.floor(VAULT_ALIAS_BUDGET / chargeOfOne()));
    // Projects load after ideas: this one finds the total taken. A reference filed under a name of its own, likewise.
    vault.put("projects/late.md", noteWith(nearBudgetIdea("late").replace("type: idea", "type: project")));
    vault.put("reference/Reading list.md", noteWith(nearBudgetIdea("ref-19")));
    vault.put("reference/plain.md", noteWith("id: plain\ntitle: Plain\n"));
    const cache = new VaultLoadCache();
    const first = await readVault(vault, "/vault", NOW, cache);
    expect(first.unreadable.map((file) => [file.folder, file.file, file.reason])).toEqual([
      ["reference", "Reading list.md", OVER_ALIAS_BUDGET],
      ["projects", "late.md", OVER_ALIAS_BUDGET],
    ]);
    expect(first.vault.reference.map((item) => item.id)).toEqual(["plain"]);
    expect(first.vault.projects).toEqual([]);
    // A save of a note with that id would go to a file named by it, never to the file left out.
    expect(first.noteFiles.fileOf("reference", "ref-19")).toBe("reference/ref-19.md");

    const again = await readVault(vault, "/vault", NOW, cache);
    expect(again.vault.ideas).toBe(first.vault.ideas);
    expect(again.vault.reference).toBe(first.vault.reference);
    expect(again.unreadable).toEqual(first.unreadable);

    // Once an idea gives up its aliases, the reference finds room (it loads before the project), and is filed where it is.
    vault.put("ideas/n001.md", noteWith("id: n001\ntitle: Written out\n"));
    const after = await readVault(vault, "/vault", NOW, cache);
    expect(after.vault.reference.map((item) => item.id)).toEqual(["ref-19", "plain"]);
    expect(after.noteFiles.fileOf("reference", "ref-19")).toBe("reference/Reading list.md");
    expect(after.unreadable.map((file) => file.file)).toEqual(["late.md"]);
  });
});
