// @vitest-environment node
import { describe, expect, it } from "vitest";
import { isSafeFileComponent, isSafeRelativePath } from "./paths";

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
