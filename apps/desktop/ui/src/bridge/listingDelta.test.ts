import { describe, expect, it } from "vitest";
import { applyListingDelta, timedPaths, type TimedPath } from "./listingDelta";

const join = (dir: string, name: string) => `${dir}/${name}`;
const lists = (...files: [string, number | null, number | null][]) => ({
  names: files.map(([name]) => name),
  mtimes: files.map(([, mtime]) => mtime),
  sizes: files.map(([, , size]) => size),
});
const none = lists();

describe("a listing brought up to date by what changed", () => {
  const held: TimedPath[] = timedPaths("/v/n", lists(["a.md", 1, 10], ["b.md", 2, 20], ["old.md", 3, 30]), join);
  const cases: [string, Parameters<typeof applyListingDelta>[2], [string, number | null, number | null][]][] = [
    ["nothing", { added: none, changed: none, removed: [] }, [["a.md", 1, 10], ["b.md", 2, 20], ["old.md", 3, 30]]],
    ["a change in its place", { added: none, changed: lists(["b.md", 5, 21]), removed: [] }, [["a.md", 1, 10], ["b.md", 5, 21], ["old.md", 3, 30]]],
    ["an addition after the rest", { added: lists(["0.md", 9, null]), changed: none, removed: [] }, [["a.md", 1, 10], ["b.md", 2, 20], ["old.md", 3, 30], ["0.md", 9, null]]],
    ["a removal", { added: none, changed: none, removed: ["a.md"] }, [["b.md", 2, 20], ["old.md", 3, 30]]],
    ["a rename", { added: lists(["new.md", 3, 30]), changed: none, removed: ["old.md"] }, [["a.md", 1, 10], ["b.md", 2, 20], ["new.md", 3, 30]]],
    ["everything gone", { added: none, changed: none, removed: ["a.md", "b.md", "old.md"] }, []],
  ];
  it.each(cases)("%s", (_what, delta, expected) => {
    const files = applyListingDelta("/v/n", held, delta, join);
    expect(files).toEqual(timedPaths("/v/n", lists(...expected), join));
    // What did not change is what the page held: its parses stay matched to it.
    for (const file of files) {
      const before = held.find((h) => h.path === file.path);
      if (before && before.mtime === file.mtime && before.size === file.size) expect(file).toBe(before);
    }
  });
});
