// @vitest-environment node
import { describe, expect, it } from "vitest";
import { hasClashBlock } from "./clashBlocks";

const block = (local: string[], base: string[], remote: string[]) =>
  ["<<<<<<< local", ...local, "=======", ...base.map((l) => `-${l}`), "-------", ...remote, ">>>>>>> remote"].join("\n");

describe("which texts hold a clash block", () => {
  it.each([
    ["a block as the merge writes it", `Intro\n${block(["mine"], ["before"], ["theirs"])}\nOutro`, true],
    ["a block with no base lines (both sides inserted)", block(["a"], [], ["b"]), true],
    ["a block whose sides are empty", block([], ["gone on both"], []), true],
    ["a block in a note written with \\r\\n", block(["mine"], ["before"], ["theirs"]).replaceAll("\n", "\r\n"), true],
    ["a base line of six dashes, written as seven", block(["x"], ["------"], ["y"]), true],
    ["the second of two blocks still there", `${block(["a"], [], ["b"]).replace("<<<<<<< local", "kept")}\n${block(["c"], [], ["d"])}`, true],
    ["a plain note", "# Title\n\nText with === and --- in it", false],
    ["setext headings and a rule", "Title\n=======\nSub\n-------\n\n---", false],
    ["markers out of order", ">>>>>>> remote\n-------\n=======\n<<<<<<< local", false],
    ["a block whose start was deleted", block(["mine"], ["before"], ["theirs"]).replace("<<<<<<< local\n", ""), false],
    ["a block whose end was deleted", block(["mine"], ["before"], ["theirs"]).replace("\n>>>>>>> remote", ""), false],
    ["a marker inside a line", "text <<<<<<< local\n=======\n-------\n>>>>>>> remote", false],
    ["a marker with a trailing blank", "<<<<<<< local \n=======\n-------\n>>>>>>> remote", false],
    ["an empty text", "", false],
  ])("%s: %s", (_, text, expected) => {
    expect(hasClashBlock(text)).toBe(expected);
  });
});
