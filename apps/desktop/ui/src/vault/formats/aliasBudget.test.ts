// @vitest-environment node
import { describe, expect, it } from "vitest";
import yaml from "js-yaml";
import { MemoryVault } from "../testing/memoryVault";
import { ALIAS_EXPANSION_ALLOWANCE, expandedSize, expansionLimit } from "./aliasBudget";
import { readFrontmatter } from "./frontmatter";
import { parseInsight } from "./kinds/insight";
import { loadNoteDir } from "./noteDirs";

/** Front matter of `levels` levels, each a list naming the level below `width` times: width^levels leaves. */
function aliasBomb(levels: number, width: number): string {
  let text = "id: bomb\na0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
  for (let level = 1; level <= levels; level++) {
    text += `a${level}: &a${level} [${Array(width).fill(`*a${level - 1}`).join(", ")}]\n`;
  }
  return text;
}

describe("expandedSize", () => {
  it.each([
    ["a text counts its characters and itself", "abc", 4],
    ["a number, a boolean, null", [1, true, null], 4],
    ["keys count their characters", { ab: "c" }, 1 + 2 + 2],
    ["a shared value counts once for every place that names it", (() => { const s = ["xy"]; return [s, s, s]; })(), 1 + 3 * (1 + 3)],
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

describe("front matter with aliases", () => {
  it.each([
    ["eight levels of ten aliases (about 500 bytes)", aliasBomb(8, 10), /^its aliases expand it past [\d,]+ values and characters$/],
    ["an alias inside its own anchor", "id: a\nloop: &l [1, *l]\n", /^an alias names a value that holds it$/],
  ])("refuses %s without expanding it", (_name, yamlText, reason) => {
    const text = `---\n${yamlText}---\nbody\n`;
    const read = readFrontmatter(text);
    expect(read.error).toMatch(reason);
    expect(read.data).toEqual({});
    expect(read.body).toBe(text);
  });

  it("reads aliases that stay within the allowance as the copies they stand for", () => {
    const read = readFrontmatter("---\nid: a\ntags: &t [x, y]\nmore: [*t, *t]\nwhen: 2025-03-14\n---\n");
    expect(read.error).toBeUndefined();
    expect(read.data).toEqual({ id: "a", tags: ["x", "y"], more: [["x", "y"], ["x", "y"]], when: "2025-03-14" });
  });

  it("lets front matter without aliases take twice its text, however large", () => {
    const items = Array.from({ length: 2_000 }, (_, i) => `  - [${i}, "${"w".repeat(600)}"]`).join("\n");
    const yamlText = `id: big\nlog:\n${items}\n`;
    expect(yamlText.length).toBeGreaterThan(ALIAS_EXPANSION_ALLOWANCE);
    expect(readFrontmatter(`---\n${yamlText}---\n`).error).toBeUndefined();
  });

  it("lists a note whose aliases would expand past the bound among the files that cannot be read", async () => {
    const vault = new MemoryVault();
    vault.put("insights/ok.md", "---\nid: ok\n---\n");
    vault.put("insights/bomb.md", `---\n${aliasBomb(9, 10)}---\n`);
    const { items, unreadable } = await loadNoteDir(vault, "/vault/insights", parseInsight, { identity: "own-id" });
    expect(items.map((i) => i.id)).toEqual(["ok"]);
    expect(unreadable.map((f) => [f.file, f.reason])).toEqual([
      ["bomb.md", expect.stringMatching(/^Front matter does not parse: its aliases expand it past [\d,]+ values and characters$/)],
    ]);
  });
});
