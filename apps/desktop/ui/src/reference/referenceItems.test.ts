import { describe, expect, it } from "vitest";
import type { ReferenceItem } from "../vault/formats/types";
import { categoryEntry } from "./referenceCategories";
import {
  NO_FILTERS,
  categoryCounts,
  newReferenceItem,
  referenceCountLine,
  rowPreview,
  rowTags,
  searchSuggestions,
  tagCounts,
  visibleReferences,
  withTag,
} from "./referenceItems";

function ref(id: string, fields: Partial<ReferenceItem> = {}): ReferenceItem {
  return { id, title: `Ref ${id}`, category: "other", url: "", tags: [], created: "2026-01-01", updated: "2026-01-01", content: "", ...fields };
}

const items = [
  ref("a", { category: "framework", tags: ["#design", "#ux"], content: "Jobs to be <em>done</em>" }),
  ref("b", { category: "tool", tags: ["#design"], title: "Figma" }),
  ref("c", { category: "nonsense", tags: ["#zeta"], content: "<secret>hidden words</secret> visible" }),
  ref("d", { category: "framework", title: "OKR" }),
];
const ids = (list: readonly ReferenceItem[]) => list.map((i) => i.id);

describe("reference filters", () => {
  it.each([
    ["nothing set", {}, ["a", "b", "c", "d"]],
    ["a category", { category: "framework" }, ["a", "d"]],
    ["an unknown category counts as other", { category: "other" }, ["c"]],
    ["a tag", { tag: "#design" }, ["a", "b"]],
    ["category and tag", { category: "tool", tag: "#design" }, ["b"]],
    ["search in titles, case-insensitive and trimmed", { search: "  figMA " }, ["b"]],
    ["search reads the raw content, text inside tags included", { search: "hidden" }, ["c"]],
    ["search matches markup itself", { search: "<em>" }, ["a"]],
    ["a blank search filters nothing", { search: "   " }, ["a", "b", "c", "d"]],
    ["search within a category", { category: "framework", search: "okr" }, ["d"]],
  ])("%s", (_name, filters, expected) => {
    expect(ids(visibleReferences(items, { ...NO_FILTERS, ...filters }))).toEqual(expected);
  });

  it("counts items per category (unknown as other) and tags per item, distinct and sorted", () => {
    expect([...categoryCounts(items)]).toEqual([
      ["framework", 2],
      ["tool", 1],
      ["other", 1],
    ]);
    const withRepeat = [...items, ref("e", { tags: ["#ux", "#ux", "#Alpha", 7 as unknown as string] })];
    expect(tagCounts(withRepeat)).toEqual([
      { tag: "#Alpha", count: 1 },
      { tag: "#design", count: 2 },
      { tag: "#ux", count: 2 },
      { tag: "#zeta", count: 1 },
    ]);
  });

  it.each([
    [4, 4, "4 items"],
    [1, 4, "1 of 4 items"],
    [0, 0, "0 items"],
  ])("%i visible of %i reads %j", (visible, total, line) => {
    expect(referenceCountLine(visible, total)).toBe(line);
  });

  it("shows an unknown category as Other", () => {
    expect(categoryEntry("nonsense").label).toBe("Other");
    expect(categoryEntry(undefined).label).toBe("Other");
    expect(categoryEntry("checklist").label).toBe("Checklist");
  });
});

describe("reference list texts", () => {
  it("suggests the first 6 of 1 to 8 matches, with markup stripped from 80-character previews", () => {
    const many = (n: number) => Array.from({ length: n }, (_, i) => ref(`m${i}`, { title: i === 0 ? "" : `T${i}`, content: `<b>${"x".repeat(100)}</b>` }));
    expect(searchSuggestions("", many(3))).toEqual([]);
    expect(searchSuggestions("t", [])).toEqual([]);
    expect(searchSuggestions("t", many(9))).toEqual([]);
    const seven = searchSuggestions("t", many(7));
    expect(seven).toHaveLength(6);
    // Without a title, called by its file's name.
    expect(seven[0].title).toBe("m0");
    expect(seven[0].preview).toBe("x".repeat(80));
    expect(searchSuggestions("t", many(8))).toHaveLength(6);
  });

  it("previews rows in 70 characters without markup, with two tags and a count of the rest", () => {
    expect(rowPreview(ref("r", { content: `<p>${"y".repeat(90)}</p>` }))).toBe("y".repeat(70));
    expect(rowTags(ref("r", { tags: ["#a", "#b", "#c", "#d"] }))).toEqual({ shown: ["#a", "#b"], more: "+2" });
    expect(rowTags(ref("r", { tags: ["#a"] }))).toEqual({ shown: ["#a"], more: null });
    expect(rowTags(ref("r", { tags: undefined as unknown as string[] }))).toEqual({ shown: [], more: null });
  });

  it.each([
    [[], "design", ["#design"]],
    [["#design"], "#design", null],
    [["#design"], "  design ", null],
    [["#a"], " #b ", ["#a", "#b"]],
    [["#a"], "   ", null],
  ])("tags %j with %j typed become %j", (tags, typed, expected) => {
    expect(withTag(tags, typed)).toEqual(expected);
  });

  it("makes a new empty item of category other, created and updated today", () => {
    expect(newReferenceItem("id-1", "2026-03-02")).toEqual({
      id: "id-1",
      title: "",
      category: "other",
      url: "",
      tags: [],
      created: "2026-03-02",
      updated: "2026-03-02",
      content: "",
    });
  });
});
