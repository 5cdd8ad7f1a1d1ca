import { describe, expect, it } from "vitest";
import { LISTED_HELD_PATHS, describeHeldPaths } from "./heldPaths";

const folder = { path: "notes/a.md", error: "io: a folder stands where a synced file goes (path: notes/a.md)" };
const HASH = "sha256:0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const missing = { path: "notes/b.md", error: `not found: content/${HASH} (path: notes/b.md)` };
const lost = { path: "notes/c.md", error: `not found: the content of this file is lost from the bucket: content/${HASH} (path: notes/c.md)` };

// What no instruction may say: a device that may not exist, a copy this device may not have.
const UNTRUE = ["Sync the device that has the file", "keeps its own copy"];

const deep = {
  path: `deep/${"d/".repeat(254)}d`,
  error: `io: a folder nested more than 256 levels deep cannot be synced (path: deep/${"d/".repeat(254)}d)`,
};

describe("paths a pass held", () => {
  it.each([
    ["something in the way", [folder], "1 file not synced", ["Move or rename it"], ["missing from the bucket", "lost", "nearer the top"]],
    [
      "missing content",
      [missing],
      "1 file not synced",
      ["missing from the bucket", "A device that still has the file"],
      ["Move or rename it", "is lost", "nearer the top"],
    ],
    [
      "content lost for good",
      [lost],
      "1 file not synced",
      ["The content of this file is lost from the bucket", "this device has no copy of it", "Save a file at this path on this device"],
      ["Move or rename it", "missing from the bucket", "nearer the top"],
    ],
    ["a folder too deep", [deep], "1 file not synced", ["nested that deep", "nearer the top"], ["Move or rename it", "missing", "lost"]],
    [
      "all four",
      [folder, missing, lost, deep],
      "4 files not synced",
      ["Move or rename it", "missing from the bucket", "is lost from the bucket", "nearer the top"],
      [],
    ],
  ])("%s: says how many, what to do, and names each path with its reason", (_, held, message, says, saysNot) => {
    const help = describeHeldPaths(held);
    expect(help.message).toBe(message);
    for (const text of says) expect(help.instruction).toContain(text);
    for (const text of [...saysNot, ...UNTRUE]) expect(help.instruction).not.toContain(text);
    expect(help.detail.split("\n")).toEqual(held.map((h) => `${h.path}: ${h.error}`));
  });

  it(`lists the first ${LISTED_HELD_PATHS} and counts the rest`, () => {
    const held = Array.from({ length: LISTED_HELD_PATHS + 3 }, (_, i) => ({ ...folder, path: `notes/${i}.md` }));
    const lines = describeHeldPaths(held).detail.split("\n");
    expect(lines).toHaveLength(LISTED_HELD_PATHS + 1);
    expect(lines[0]).toBe(`notes/0.md: ${folder.error}`);
    expect(lines.at(-1)).toBe("… and 3 more");
    expect(describeHeldPaths(held).message).toBe(`${LISTED_HELD_PATHS + 3} files not synced`);
  });
});
