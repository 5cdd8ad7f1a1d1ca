// @vitest-environment node
import { describe, expect, it } from "vitest";
import { identifyNotes, type IdentityRule } from "./itemIdentity";

const read = (name: string, item: object) => ({ path: `/vault/reference/${name}`, version: `version of ${name}`, item });

describe("identifyNotes", () => {
  type Case = [what: string, rule: IdentityRule, files: ReturnType<typeof read>[], ids: string[], refused: [file: string, reason: string][]];
  it.each<Case>([
    [
      "files without an id go by their file names, each its own item",
      "id-from-file-name",
      [read("a.md", { title: "A" }), read("b.md", { id: null, title: "B" }), read("c.md", { id: "", title: "C" })],
      ["a", "b", "c"],
      [],
    ],
    ["a kind that needs its own id refuses a file without one", "own-id", [read("a.md", { title: "A" })], [], [["a.md", "Missing required field: id"]]],
    [
      "two files with one id: the first loads, the second is refused",
      "own-id",
      [read("a.md", { id: "same" }), read("b.md", { id: "same" }), read("c.md", { id: "other" })],
      ["same", "other"],
      [["b.md", 'Same id as a.md ("same"): only that file is loaded']],
    ],
    [
      "of two files with one id, the file named by the id loads: saves and deletions go to it",
      "own-id",
      [read("a-copy.md", { id: "note" }), read("note.md", { id: "note" }), read("z.md", { id: "note" })],
      ["note"],
      [
        ["a-copy.md", 'Same id as note.md ("note"): only that file is loaded'],
        ["z.md", 'Same id as note.md ("note"): only that file is loaded'],
      ],
    ],
    [
      "a file named like another file's id keeps that id; the other file is left out",
      "id-from-file-name",
      [read("a.md", { id: "z" }), read("z.md", { title: "no id" })],
      ["z"],
      [["a.md", 'Same id as z.md ("z"): only that file is loaded']],
    ],
    [
      "an id with a path could reach another file: refused",
      "id-from-file-name",
      [read("a.md", { id: "../../escape" }), read("b.md", { id: "notes/b" }), read("c.md", { id: "c" })],
      ["c"],
      [
        ["a.md", 'Unsafe id refused: "../../escape"'],
        ["b.md", 'Unsafe id refused: "notes/b"'],
      ],
    ],
    [
      "a number is an id as text; a list is no id",
      "own-id",
      [read("a.md", { id: 42 }), read("b.md", { id: ["x"] }), read("c.md", { id: "42" })],
      ["42"],
      [
        ["b.md", 'The id is not a text: ["x"]'],
        ["c.md", 'Same id as a.md ("42"): only that file is loaded'],
      ],
    ],
    ["a file name that cannot name the file again gives no id", "id-from-file-name", [read("..md", {})], [], [["..md", "Missing required field: id"]]],
  ])("%s", (_what, rule, files, ids, refused) => {
    const result = identifyNotes(files, rule);
    expect(result.items.map((item) => (item as { id: string }).id)).toEqual(ids);
    expect(result.refused.map((r) => [r.path.slice("/vault/reference/".length), r.reason])).toEqual(refused);
    for (const r of result.refused) expect(r.version).toBe(`version of ${r.path.slice("/vault/reference/".length)}`);
  });

  it("names the loaded items whose file is not named by their id, and only those", () => {
    const files = [
      read("Meeting notes.md", { id: "m-17" }),
      read("42.md", { id: 42 }),
      read("plain.md", { title: "no id" }),
      read("x.md", { id: "x" }),
      read("y.md", { id: "x" }),
    ];
    expect(identifyNotes(files, "id-from-file-name").elsewhere).toEqual([{ id: "m-17", path: "/vault/reference/Meeting notes.md" }]);
  });

  it("puts a derived id first, keeps every other key, and changes nothing it was given", () => {
    const given = { title: "T", id: null, tags: ["#x"] };
    const { items } = identifyNotes([read("doc.md", given)], "id-from-file-name");
    expect(Object.entries(items[0])).toEqual([
      ["id", "doc"],
      ["title", "T"],
      ["tags", ["#x"]],
    ]);
    expect(given.id).toBeNull();
  });
});
