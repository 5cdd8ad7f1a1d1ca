import { describe, expect, it } from "vitest";
import yaml from "js-yaml";
import { readPlainFrontmatter } from "./plainFrontmatter";
import { formatInsight } from "./kinds/insight";
import { readFrontmatter } from "./frontmatter";

/** What the YAML reader makes of `text`, or the failure it throws. */
function yamlReading(text: string): unknown {
  try {
    return { value: yaml.load(text) };
  } catch (e) {
    return { failure: (e as Error).message };
  }
}

/** The plain reader either declines or agrees with the YAML reader exactly. */
function expectAgreement(text: string): boolean {
  const plain = readPlainFrontmatter(text);
  if (plain !== undefined) expect({ value: plain }, JSON.stringify(text)).toStrictEqual(yamlReading(text));
  return plain !== undefined;
}

// Values that look like text but that the YAML reader reads otherwise, or that hold something more.
const TRICKY_VALUES = [
  "true", "True", "TRUE", "false", "False", "FALSE", "null", "Null", "NULL", "~", "", " ", "yes", "No", "on", "OFF",
  "y", "n", "1", "-1", "1.5", "1e3", "0x1F", "0o17", "0b101", ".inf", "-.inf", ".nan", "NaN", "Infinity", "1_000",
  "2025-03-01", "2025-03-01T10:00:00Z", "'2025-03-01'", '"2025-03-01"', "12:30", "<<", "a: b", "a:b", "a #b", "#b",
  "a#b", "- a", "-a", "? a", "*ref", "&anchor a", "!tag a", "!!str 1", "%x", "@x", "`x", "[a]", "[a, b]", "{a: 1}",
  "[ ]", "{ }", "> folded", "| literal", "'it''s'", "'unclosed", "'a' # c", "'a''", '"a\\nb"', '"a"b"', '"a\'b"',
  "a ", "a  b", "a.", "a,", "a-", "a/", "a+", "a_", "a(", "a)", "Note (draft)", "Café crème", "日本語のメモ", "x/y.z",
  "e", "E5", "a\u0001b", "'a\u0001b'", '"a\u007Fb"', "'a\u0085b'", "\uFEFFa", "a\u2028b", "Ω 5", "١٢٣", "a١",
];

describe("readPlainFrontmatter", () => {
  it("reads what the vault's own writer puts down, as the YAML reader does", () => {
    const text = formatInsight({
      id: "bench-000001", title: "Note 1: a title with a colon", status: "linked", links: [], created: "2025-03-01",
      updated: "2025-03-02", type: "insight", tags: ["one", "two words"], preview: "Body", possibleUse: "", isNew: false,
    });
    const front = text.split("---\n")[1];
    expect(expectAgreement(front)).toBe(true);
    expect(readFrontmatter(text).data).toStrictEqual(yaml.load(front));
  });

  it.each(TRICKY_VALUES)("declines or agrees on the value %j", (value) => {
    for (const text of [`key: ${value}\n`, `a: x\nkey: ${value}\nb: y\n`, `key:\n- ${value}\n`, `key:\n  - ${value}\n  - z\n`]) {
      expectAgreement(text);
    }
  });

  it.each([
    ["a: x\nb:\n", { a: "x", b: null }],
    ["tags:\n- a\n- b\nnext: c\n", { tags: ["a", "b"], next: "c" }],
    ["tags:\n  - 'x y'\n  - \"z\"\n", { tags: ["x y", "z"] }],
    ["a: x\n\nb: 'it''s'\n", { a: "x", b: "it's" }],
    ["links: []\nmeta: {}\n", { links: [], meta: {} }],
    ["true: x\nnull: y\n", { true: "x", null: "y" }],
  ])("reads %j", (text, record) => {
    expect(readPlainFrontmatter(text)).toStrictEqual(record);
    expect(expectAgreement(text)).toBe(true);
  });

  it.each([
    ["a key twice", "a: x\na: y\n"],
    ["a value that goes on below", "a: x\n  more\n"],
    ["items indented unalike", "t:\n - a\n  - b\n"],
    ["a nested mapping", "a:\n  b: c\n"],
    ["a list of mappings", "links:\n- id: x\n"],
    ["a comment", "# note\na: x\n"],
    ["a tab", "a:\tx\n"],
    ["a carriage return", "a: x\r\n"],
    ["an indented key", " a: x\n"],
    ["a prototype key", "__proto__: x\n"],
    ["nothing", ""],
    ["a lone item", "- a\n"],
  ])("leaves %s to the YAML reader", (_, text) => {
    expect(readPlainFrontmatter(text)).toBeUndefined();
  });

  it("declines or agrees on front matter made at random from plain and tricky pieces", () => {
    // A fixed seed keeps every run the same; the pieces mix what the form takes with what it must decline.
    let seed = 20261217;
    const random = (n: number) => {
      seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
      return seed % n;
    };
    const keys = ["id", "title", "tags", "a-b", "_x", "true", "x1", "id"];
    const values = [...TRICKY_VALUES, "plain words", "[]", "{}", "'quoted'", '"double"'];
    let accepted = 0;
    for (let n = 0; n < 3000; n++) {
      const lines: string[] = [];
      for (let i = 0, count = 1 + random(5); i < count; i++) {
        const key = keys[random(keys.length)];
        if (random(4) === 0) {
          lines.push(`${key}:`);
          const indent = [" ", "  ", ""][random(3)];
          for (let j = random(3); j > 0; j--) lines.push(`${indent}- ${values[random(values.length)]}`);
        } else {
          lines.push(`${key}: ${values[random(values.length)]}`);
        }
        if (random(8) === 0) lines.push("");
      }
      if (expectAgreement(`${lines.join("\n")}\n`)) accepted++;
    }
    // The form must actually be taken often enough for the comparison to mean something.
    expect(accepted).toBeGreaterThan(300);
  });
});
