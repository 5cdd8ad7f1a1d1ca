// @vitest-environment node
import { describe, expect, it } from "vitest";
import { cardCounts, cardTexts, chipLabel, countLine, dropdownNotes, filterChips, visibleNotes, type ListedNote } from "./noteList";

const note = (id: string, fields: Partial<ListedNote> & Record<string, unknown> = {}): ListedNote => ({ id, title: `Note ${id}`, ...fields });

describe("note list", () => {
  it("offers a chip per distinct filter value in order of first appearance, none without values", () => {
    const ideas = [
      note("1", { pipelineStage: "idea_seed" }),
      note("2", { pipelineStage: "none" }),
      note("3", { pipelineStage: "idea_seed" }),
      note("4", { pipelineStage: "big_idea_thesis" }),
      note("5", { pipelineStage: "" }),
    ];
    const chips = filterChips(ideas, "pipelineStage");
    expect(chips).toEqual(["all", "idea_seed", "none", "big_idea_thesis"]);
    expect(chips.slice(1).map(chipLabel)).toEqual(["#idea-seed", "#idea", "#big-idea-thesis"]);
    expect(filterChips([note("c", { bridge: "b" })])).toEqual([]);
    expect(filterChips([note("i", { status: "raw" }), note("j", { status: "linked" })])).toEqual(["all", "raw", "linked"]);
    expect(visibleNotes(ideas, "idea_seed", "", "pipelineStage").map((n) => n.id)).toEqual(["1", "3"]);
  });

  it.each([
    // search as typed → ids found
    ["", ["a", "b", "c", "d"]],
    ["   ", ["a", "b", "c", "d"]],
    ["deep", ["a", "b", "c"]],
    ["DEEP", ["a", "b", "c"]],
    ["ok ", ["d"]],
    ["ok", ["a", "d"]],
  ])("search %j", (search, ids) => {
    const items = [
      note("a", { title: "Deep work book" }),
      note("b", { title: "x", preview: "On deep focus" }),
      note("c", { title: "y", bridge: "Deep and wide" }),
      note("d", { title: "ok then" }),
    ];
    expect(visibleNotes(items, "all", search).map((n) => n.id)).toEqual(ids);
  });

  it.each([
    [0, 0],
    [1, 1],
    [7, 6],
    [8, 6],
    [9, 0],
  ])("a search with %i matches shows %i in the drop-down", (matches, shown) => {
    const visible = Array.from({ length: matches }, (_, i) => note(String(i)));
    expect(dropdownNotes(visible, "n")).toHaveLength(shown);
    expect(dropdownNotes(visible, " ")).toHaveLength(0);
  });

  it("counts and card texts", () => {
    expect(countLine(3, 3)).toBe("3 notes");
    expect(countLine(1, 4)).toBe("1 of 4 notes");
    expect(cardTexts(note("p", { preview: "p".repeat(111), bridge: "b".repeat(100), thesis: "short" }))).toEqual([
      `${"p".repeat(110)}…`,
      `"${"b".repeat(100)}"`,
      "short…",
    ]);
    expect(cardCounts(note("l", { links: [1] }))).toEqual(["1 link"]);
    expect(cardCounts(note("m", { links: [], sources: [1, 2] }))).toEqual(["0 links", "2 sources"]);
    expect(cardCounts(note("n"))).toEqual([]);
  });
});
