// @vitest-environment node
import { describe, expect, it } from "vitest";
import yaml from "js-yaml";
import { MemoryVault } from "../testing/memoryVault";
import { aliasBomb, frontMatterSize, nearBudgetIdea, noteWith } from "../testing/aliasNotes";
import { ALIAS_EXPANSION_FACTOR, aliasGrowth, expandedSize, expansionLimit } from "./aliasBudget";
import { readFrontmatter } from "./frontmatter";
import { parseInsight } from "./kinds/insight";
import { parseIdea } from "./kinds/idea";
import { loadNoteDir } from "./noteDirs";
import { parseNoteText } from "./noteParse";

const shared = () => {
  const s = ["xy"];
  return [s, s, s];
};

describe("expandedSize", () => {
  it.each([
    ["a text counts its characters and itself", "abc", 4],
    ["a number, a boolean, null", [1, true, null], 4],
    ["keys count their characters", { ab: "c" }, 1 + 2 + 2],
    ["a shared value counts once for every place that names it", shared(), 1 + 3 * (1 + 3)],
  ])("%s", (_name, value, size) => {
    expect(expandedSize(value, 1000)).toBe(size);
  });

  it("refuses a value past the limit and one that holds itself", () => {
    expect(expandedSize(["abcdef"], 5)).toBe("too large");
    const cyclic: unknown[] = [1];
    cyclic.push(cyclic);
    expect(expandedSize({ a: cyclic }, 1000)).toBe("holds itself");
  });

  it("measures a hundred million leaves by walking each shared list once", () => {
    const loaded = yaml.load(aliasBomb(8, 10));
    expect(expandedSize(loaded, Number.MAX_SAFE_INTEGER)).toBeGreaterThan(10 ** 9);
    expect(expandedSize(loaded, expansionLimit(500))).toBe("too large");
  });
});

describe("aliasGrowth", () => {
  const cyclic: unknown[] = [1];
  cyclic.push(cyclic);
  it.each([
    ["a leaf", "abc", 0],
    ["a value that shares nothing", { a: [1, 2], b: { c: "d" } }, 0],
    ["a list named three times adds two copies", shared(), 2 * (1 + 3)],
    ["a shared list inside a shared list", (() => { const a = [1]; const b = [a, a]; return { x: b, y: b }; })(), 2 + (1 + 2 + 2)],
    ["a value that holds itself", cyclic, Infinity],
  ])("%s", (_name, value, growth) => {
    expect(aliasGrowth(value)).toBe(growth);
  });

  it("measures a hundred million leaves by walking each shared list once", () => {
    expect(aliasGrowth(yaml.load(aliasBomb(8, 10)))).toBeGreaterThan(10 ** 9);
  });
});

describe("front matter with aliases", () => {
  // Anchors as people use them: a list of tags given again under another key, a block of defaults named by a
  // handful of keys, one list named eight times.
  const defaults = "id: d\ndefaults: &d\n  status: draft\n  owner: me\n  reviewers: [ana, ben]\nweb: *d\nprint: *d\nmobile: *d\nmail: *d\nslides: *d\n";
  const list = `id: l\nsteps: &s [plan, draft, review, edit, publish]\n${Array.from({ length: 8 }, (_, i) => `stage${i}: *s\n`).join("")}`;
  const issueNote = `id: big\ntitle: Just under the old bound\na0: &a0 [x, x, x, x, x, x, x, x, x, x]\n${[1, 2, 3, 4].map((l) => `a${l}: &a${l} [${Array(10).fill(`*a${l - 1}`).join(", ")}]\n`).join("")}b: [*a4, *a4, *a4, *a3, *a3, *a3, *a3, *a3, *a3, *a3, *a3]\n`;
  type Case = [what: string, yamlText: string, refusal: RegExp | null];
  it.each<Case>([
    ["tags given again under another key", "id: t\ntags: &t [x, y]\nmore: [*t, *t]\n", null],
    ["a block of defaults named by five keys", defaults, null],
    ["a list named eight times", list, null],
    ["a note just under the bound", nearBudgetIdea("n"), null],
    ["eight levels of ten aliases (about 500 bytes, a billion values)", aliasBomb(8, 10), /^its aliases \(\*name\) expand it too far, past [\d,]+ values and characters from [\d,]+ characters of its own$/],
    ["400 bytes that expand to a million values", issueNote, /^its aliases \(\*name\) expand it too far, past 5,984 values and characters from 374 characters of its own$/],
    ["an alias inside its own anchor", "id: a\nloop: &l [1, *l]\n", /^an alias names a value that holds it$/],
  ])("%s: loads, or is refused with the reason", (_name, yamlText, refusal) => {
    const text = noteWith(yamlText);
    const read = readFrontmatter(text);
    if (refusal === null) {
      expect(read.error).toBeUndefined();
      expect(read.data).toEqual(yaml.load(yamlText));
      return;
    }
    expect(read.error).toMatch(refusal);
    expect(read.data).toEqual({});
    expect(read.body).toBe(text);
  });

  it("holds a front matter to a small multiple of its own size", () => {
    const near = nearBudgetIdea("n");
    expect(frontMatterSize(near)).toBeLessThanOrEqual(ALIAS_EXPANSION_FACTOR * near.length);
    expect(frontMatterSize(near)).toBeGreaterThan((ALIAS_EXPANSION_FACTOR - 1) * near.length);
    // One more alias of the upper level takes it past the bound.
    const over = near.replace("b: [", "b: [*a2, ");
    expect(readFrontmatter(noteWith(over)).error).toMatch(/expand it too far/);
  });

  it("reads aliases as the copies they stand for, each list copied once and kept shared", () => {
    const read = readFrontmatter("---\nid: a\ntags: &t [x, y]\nmore: [*t, *t]\nwhen: 2025-03-14\n---\n");
    expect(read.error).toBeUndefined();
    expect(read.data).toEqual({ id: "a", tags: ["x", "y"], more: [["x", "y"], ["x", "y"]], when: "2025-03-14" });
    const more = read.data.more as unknown[];
    expect(more[0]).toBe(read.data.tags);
    expect(more[1]).toBe(read.data.tags);
  });

  it("lets front matter without aliases take twice its text, however large", () => {
    const items = Array.from({ length: 2_000 }, (_, i) => `  - [${i}, "${"w".repeat(600)}"]`).join("\n");
    const yamlText = `id: big\nlog:\n${items}\n`;
    expect(yamlText.length).toBeGreaterThan(1024 * 1024);
    expect(readFrontmatter(`---\n${yamlText}---\n`).error).toBeUndefined();
  });

  it("counts against the vault's load only what aliases add past four times a note's own size", () => {
    const charge = (text: string) => {
      const parse = parseNoteText({ path: "/vault/ideas/x.md", text, size: text.length, mtime: 1, whole: true }, parseIdea);
      return parse !== null && "item" in parse ? (parse.aliasCharge ?? 0) : null;
    };
    for (const yamlText of ["id: t\ntags: &t [x, y]\nmore: [*t, *t]\n", defaults, list, "id: p\ntitle: '*not an alias*'\n"]) {
      expect(charge(noteWith(yamlText))).toBe(0);
    }
    const near = nearBudgetIdea("n");
    const item = parseIdea(noteWith(near));
    expect(charge(noteWith(near))).toBe(aliasGrowth(item) - 4 * near.length);
    expect(charge(noteWith(near))).toBeGreaterThan(10 * near.length);
    // An insight keeps none of the keys that hold the aliases: they count for nothing.
    const insight = parseNoteText({ path: "/vault/insights/x.md", text: noteWith(near), size: 1, mtime: 1, whole: true }, parseInsight);
    expect(insight !== null && "item" in insight && insight.aliasCharge).toBeFalsy();
  });

  it("lists a note whose aliases would expand past the bound among the files that cannot be read", async () => {
    const vault = new MemoryVault();
    vault.put("insights/ok.md", "---\nid: ok\n---\n");
    vault.put("insights/bomb.md", `---\n${aliasBomb(9, 10)}---\n`);
    const { items, unreadable } = await loadNoteDir(vault, "/vault/insights", parseInsight, { identity: "own-id" });
    expect(items.map((i) => i.id)).toEqual(["ok"]);
    expect(unreadable.map((f) => [f.file, f.reason])).toEqual([
      ["bomb.md", expect.stringMatching(/^Front matter does not parse: its aliases \(\*name\) expand it too far, past [\d,]+ values and characters from [\d,]+ characters of its own$/)],
    ]);
  });
});
