// @vitest-environment node
import { describe, expect, it } from "vitest";
import { conflictOriginalName, conflictRecordOf, isConflictCopyName } from "./conflictCopyName";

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

describe("the original of a conflict copy", () => {
  it.each([
    ["a (conflict, dev-1, 2025-01-02).md", "a.md"],
    ["plan (conflict, x, 2025-01-02)", "plan"],
    ["Meeting (Jan).notes (conflict, dev-1, 2025-01-02).md", "Meeting (Jan).notes.md"],
    ["v1.2 (conflict, dev, 2025-01-02).tar.gz", "v1.2.tar.gz"],
    ["a.md", null],
    ["a (conflict).md", null],
  ])("names the original of %j as %j", (name, original) => {
    expect(conflictOriginalName(name)).toBe(original);
  });

  it.each([
    ["plan (conflict, x, 2025-01-02)", { original: "plan", copy: "plan (conflict, x, 2025-01-02)" }],
    [
      "insights/deep/b (conflict, d, 2025-03-04).md",
      { original: "insights/deep/b.md", copy: "insights/deep/b (conflict, d, 2025-03-04).md" },
    ],
    ["a (conflict, x, 1)/plain.md", null],
  ])("pairs the copy %j with its original beside it", (copy, record) => {
    expect(conflictRecordOf(copy)).toEqual(record);
  });
});
