// @vitest-environment node
import { describe, expect, it } from "vitest";
import { bigIdea, idea } from "../shell/testing";
import { chipLabel, filterChips } from "../notes/noteList";
import { ideaListItems, ideaPreview } from "./ideaList";

describe("ideas list", () => {
  it.each([
    [[], "none", "Stage: idea"],
    [[], "idea_seed", "Stage: idea-seed"],
    [[], "big_idea_thesis", "Stage: big-idea-thesis"],
    [["Newsletter", "Thread"], "idea_seed", "Newsletter · Thread"],
  ])("outputs %j stage %s preview %j", (possibleOutputs, pipelineStage, preview) => {
    expect(ideaPreview({ possibleOutputs, pipelineStage })).toBe(preview);
  });

  it("lists ideas then big ideas, the big ideas under their own stage chip", () => {
    const items = ideaListItems([idea("i1"), idea("i2", { pipelineStage: "idea_seed" })], [bigIdea("b1")]);
    expect(items.map((i) => i.id)).toEqual(["i1", "i2", "b1"]);
    expect(filterChips(items, "pipelineStage").slice(1).map(chipLabel)).toEqual(["#idea", "#idea-seed", "#big-idea-thesis"]);
  });
});
