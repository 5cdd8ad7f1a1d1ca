import { describe, expect, it } from "vitest";
import { LISTED_HELD_PATHS, describeHeldPaths } from "./heldPaths";

const folder = { path: "notes/a.md", error: "io: a folder stands where a synced file goes (path: notes/a.md)" };
const missing = {
  path: "notes/b.md",
  error: "not found: content/sha256:0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef (path: notes/b.md)",
};

const deep = {
  path: `deep/${"d/".repeat(254)}d`,
  error: `io: a folder nested more than 256 levels deep cannot be synced (path: deep/${"d/".repeat(254)}d)`,
};

describe("paths a pass held", () => {
  it.each([
    ["something in the way", [folder], "1 file not synced · click for details", ["Move or rename it"], ["missing from the bucket", "nearer the top"]],
    ["missing content", [missing], "1 file not synced · click for details", ["missing from the bucket"], ["Move or rename it", "nearer the top"]],
    ["both", [folder, missing], "2 files not synced · click for details", ["Move or rename it", "missing from the bucket"], ["nearer the top"]],
    ["a folder too deep", [deep], "1 file not synced · click for details", ["nested that deep", "nearer the top"], ["Move or rename it", "missing"]],
  ])("%s: says how many, what to do, and names each path with its reason", (_, held, message, says, saysNot) => {
    const help = describeHeldPaths(held);
    expect(help.message).toBe(message);
    for (const text of says) expect(help.instruction).toContain(text);
    for (const text of saysNot) expect(help.instruction).not.toContain(text);
    expect(help.detail.split("\n")).toEqual(held.map((h) => `${h.path}: ${h.error}`));
  });

  it(`lists the first ${LISTED_HELD_PATHS} and counts the rest`, () => {
    const held = Array.from({ length: LISTED_HELD_PATHS + 3 }, (_, i) => ({ ...folder, path: `notes/${i}.md` }));
    const lines = describeHeldPaths(held).detail.split("\n");
    expect(lines).toHaveLength(LISTED_HELD_PATHS + 1);
    expect(lines[0]).toBe(`notes/0.md: ${folder.error}`);
    expect(lines.at(-1)).toBe("… and 3 more");
    expect(describeHeldPaths(held).message).toBe(`${LISTED_HELD_PATHS + 3} files not synced · click for details`);
  });
});
