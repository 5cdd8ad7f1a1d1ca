import { describe, expect, it } from "vitest";
import type { ArchiveRecord } from "../vault/formats/types";
import { archiveCountLine, archiveDisplayName, archiveFilterChips, archiveTypeLabel, deleteQuestion, isKnownArchiveType } from "./archiveEntries";

const rec = (type: string, item: Record<string, unknown>): ArchiveRecord => ({ type, archivedAt: "2026-01-01", item: { id: "x", ...item } });

describe("archive entries", () => {
  it.each([
    ["an area by its name", rec("area", { name: "Health", title: "ignored" }), "Health"],
    ["a capture by its first 60 characters", rec("feed", { text: "c".repeat(70) }), "c".repeat(60)],
    ["a capture of emoji without cutting one in two", rec("feed", { text: "😀".repeat(61) }), "😀".repeat(60)],
    ["an insight by its title", rec("insight", { title: "Deep work" }), "Deep work"],
    ["a big idea by its title", rec("bigIdea", { title: "Thesis" }), "Thesis"],
    ["a numeric title as text", rec("project", { title: 2026 }), "2026"],
    ["an empty title by its id, as its file was named", rec("reference", { title: "" }), "x"],
    ["an area without a name by its id", rec("area", {}), "x"],
    ["a capture without text by its id", rec("feed", { text: null }), "x"],
    ["an unknown type by its title", rec("spark", { title: "Odd" }), "Odd"],
    ["a title that is a record by its id", rec("idea", { title: { a: 1 } }), "x"],
    ["a blank title without an id", rec("insight", { title: "  ", id: "" }), "Untitled"],
    ["a blank title with a random id", rec("insight", { title: "", id: "3f2a9c1e-7b4d-4e8a-9c2f-0d1e2f3a4b5c" }), "Untitled"],
  ])("names %s", (_name, record, expected) => {
    expect(archiveDisplayName(record)).toBe(expected);
  });

  it("labels the eight types and shows any other type as its text", () => {
    expect(["area", "reference", "feed", "insight", "connection", "idea", "bigIdea", "project"].map(archiveTypeLabel)).toEqual([
      "Area",
      "Reference",
      "Feed",
      "Insight",
      "Connection",
      "Idea",
      "Big Idea",
      "Project",
    ]);
    expect(archiveTypeLabel("spark")).toBe("spark");
    expect(archiveTypeLabel("toString")).toBe("toString");
    expect(isKnownArchiveType("bigIdea")).toBe(true);
    expect(isKnownArchiveType("constructor")).toBe(false);
  });

  it("offers All and each type present in order of first appearance, nothing for an empty archive", () => {
    expect(archiveFilterChips([])).toEqual([]);
    const records = [rec("idea", {}), rec("area", {}), rec("idea", {}), rec("spark", {})];
    expect(archiveFilterChips(records).map((c) => [c.type, c.label])).toEqual([
      ["all", "All"],
      ["idea", "Idea"],
      ["area", "Area"],
      ["spark", "spark"],
    ]);
  });

  it.each([
    [0, "0 archived items"],
    [1, "1 archived item"],
    [2, "2 archived items"],
  ])("%i reads %j", (count, line) => {
    expect(archiveCountLine(count)).toBe(line);
  });

  it("asks before deleting with the quoted display name", () => {
    expect(deleteQuestion(rec("insight", { title: "Deep work" }))).toBe('Permanently delete "Deep work"? This cannot be undone.');
  });
});
