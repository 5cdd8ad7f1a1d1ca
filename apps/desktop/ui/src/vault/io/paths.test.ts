// @vitest-environment node
import { describe, expect, it } from "vitest";
import { firstChars, isSafeFileComponent, isSafeRelativePath } from "./paths";

describe("path components", () => {
  it.each([
    ["Wait... (conflict, dev, 2025-01-02).md", true],
    ["v1..2.md", true],
    ["..hidden", true],
    ["a..", true],
    [".velmora", true],
    ["note.md", true],
    ["..", false],
    [".", false],
    ["", false],
    ["a/b", false],
    ["a\\b", false],
    ["a\u0000b", false],
    ["tab\there", false],
  ])("%j as one component: %s", (name, safe) => {
    expect(isSafeFileComponent(name)).toBe(safe);
  });

  it.each([
    ["reference/Wait... (conflict, dev, 2025-01-02).md", true],
    ["notes/v1..2.md", true],
    ["../outside.md", false],
    ["sub/../../x", false],
    ["./a.md", false],
    ["/abs.md", false],
    ["a//b.md", false],
  ])("%j as a relative path: %s", (path, safe) => {
    expect(isSafeRelativePath(path)).toBe(safe);
  });
});

describe("firstChars", () => {
  it.each([
    ["plain", "abcdef", 3, "abc"],
    ["shorter than asked", "ab", 5, "ab"],
    ["a pair counts as one", "a😀b😀c", 3, "a😀b"],
    ["a pair is never cut", "😀😀", 1, "😀"],
    ["a lone high surrogate counts as one", "a\ud800b", 2, "a\ud800"],
    ["nothing", "abc", 0, ""],
  ])("%s", (_what, text, count, expected) => {
    expect(firstChars(text, count)).toBe(expected);
  });

  it("costs what it keeps, however long the text", () => {
    const huge = "x".repeat(50 * 1024 * 1024);
    expect(firstChars(huge, 4)).toBe("xxxx");
  });
});
