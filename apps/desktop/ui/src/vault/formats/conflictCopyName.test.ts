// @vitest-environment node
import { describe, expect, it } from "vitest";
import { isConflictCopyName } from "./conflictCopyName";

describe("which file names are conflict copies", () => {
  it.each([
    ["seed-insight-001 (conflict, 3f2a9c1e-77aa-4b1c-9d20-5e1f0a6b7c8d, 2026-03-02).md", true],
    ["Reading list (conflict, dev-b, 2026-03-02).md", true],
    ["plan (conflict, x, 2025-01-02)", true],
    ["today (conflict, d, 2025-01-02).json", true],
    ["seed-insight-001.md", false],
    ["notes (conflicting views).md", false],
    ["a (conflict).md", false],
    ["(conflict, x, 2025-01-02).md", false],
  ])("%j: %s", (name, copy) => {
    expect(isConflictCopyName(name)).toBe(copy);
  });
});
