// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { parseFrontmatter, stringifyFrontmatter } from "./frontmatter";

describe("stringifyFrontmatter", () => {
  it.each([
    ["a record and a body", { id: "a", n: 2 }, "Body text", "---\nid: a\n'n': 2\n---\n\nBody text\n"],
    ["an empty body ends with two newlines", { id: "a" }, "", "---\nid: a\n---\n\n"],
    ["a body that ends in a newline gets no second one", { id: "a" }, "x\n", "---\nid: a\n---\n\nx\n"],
    ["no keys gives no front matter block", {}, "x", "\nx\n"],
    ["undefined keys disappear", { id: "a", gone: undefined, kept: null }, "", "---\nid: a\nkept: null\n---\n\n"],
    [
      "dates stand in single quotes, date-times become ISO text",
      { created: "2025-03-14", at: new Date(Date.UTC(2025, 2, 14, 10, 0, 0)) },
      "",
      "---\ncreated: '2025-03-14'\nat: '2025-03-14T10:00:00.000Z'\n---\n\n",
    ],
    [
      "lists, empty lists and records, texts that would read as other types",
      { tags: ["#raw", "x"], links: [], meta: {}, t: "true", num: "12", empty: "" },
      "",
      "---\ntags:\n  - '#raw'\n  - x\nlinks: []\nmeta: {}\nt: 'true'\nnum: '12'\nempty: ''\n---\n\n",
    ],
    [
      "multi-line texts as literal blocks, long ones folded at 80",
      { ml: "one\ntwo", long: "word ".repeat(20).trim() },
      "",
      "---\nml: |-\n  one\n  two\nlong: >-\n  word word word word word word word word word word word word word word word\n  word word word word word\n---\n\n",
    ],
  ])("%s", (_name, data, body, expected) => {
    expect(stringifyFrontmatter(data, body)).toBe(expected);
  });
});

describe("parseFrontmatter", () => {
  it.each([
    ["record and body", "---\nid: a\n---\n\nBody\n", { id: "a" }, "Body\n"],
    ["no front matter: the whole text, leading empty lines removed", "\n \n  Text\n", {}, "  Text\n"],
    ["an unclosed block is body", "---\nid: a\n", {}, "---\nid: a\n"],
    ["windows line ends", "---\r\nid: a\r\n---\r\n\r\nBody\r\n", { id: "a" }, "Body\r\n"],
    ["types are kept", "---\nn: 3\nb: true\nz: null\n---\n", { n: 3, b: true, z: null }, ""],
    [
      "unquoted dates read as text",
      "---\nd: 2025-03-14\nt: 2025-03-14T10:20:30Z\nm: 2025-03-14T00:00:00Z\nlist:\n  - 2025-01-02\n---\n",
      { d: "2025-03-14", t: "2025-03-14T10:20:30.000Z", m: "2025-03-14", list: ["2025-01-02"] },
      "",
    ],
    ["an empty block", "---\n---\nBody", {}, "Body"],
  ])("%s", (_name, text, data, body) => {
    expect(parseFrontmatter(text)).toEqual({ data, body });
  });

  it("gives an empty record and the whole text when the front matter does not parse", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const text = "---\nid: [unclosed\n---\nBody\n";
    expect(parseFrontmatter(text)).toEqual({ data: {}, body: text });
    expect(warn).toHaveBeenCalledWith("Failed to parse frontmatter:", expect.anything());
    warn.mockRestore();
  });

  it("reads back what it wrote, value and type", () => {
    const data = { s: "2025-03-14", b: "false", n: 1.5, t: "a: b", q: "it's", nested: [{ x: "#y", done: false }] };
    expect(parseFrontmatter(stringifyFrontmatter(data, "body")).data).toEqual(data);
  });
});

describe("front matter values", () => {
  const tricky = [
    "", " ", "a\n", "\n", "- x", "yes", "no", "null", "~", "0x1F", "1e3", ".5", "2025-01-01T10:00:00Z", "2025-1-1",
    "a\r\nb", "\t", "#x", "key: value", "'", '"', "→ ✦ 😀", "x".repeat(150), `${"word ".repeat(30)}\n`,
    "a\n\n\nb  ", " leading", "trailing ", "multi\nline with trailing spaces   \n", "---", "...", "[a]", "{a}", "@at", "`tick`",
    "%percent", "!tag", "*ref", "&anchor", "|", ">", "? q", "a #comment", "line\u2028sep", "nul\u0000char", "bell\u0007",
  ];

  it.each(tricky.map((s) => [JSON.stringify(s), s]))("%s reads back as written", (_name, value) => {
    const data = { v: value, list: [value], nested: { v: value } };
    const file = stringifyFrontmatter(data, value);
    const parsed = parseFrontmatter(file);
    expect(parsed.data).toEqual(data);
    expect(stringifyFrontmatter(parsed.data, value)).toBe(file);
  });

  it("numbers, booleans and null keep their types", () => {
    const data = { n: 0, f: -1.25, big: 12345678901234, t: true, f2: false, z: null };
    expect(parseFrontmatter(stringifyFrontmatter(data, "")).data).toEqual(data);
  });
});
