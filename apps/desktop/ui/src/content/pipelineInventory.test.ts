import { describe, expect, it } from "vitest";
import { idea, bigIdea, vaultWith } from "../shell/testing";
import { PIPELINE_INVENTORY, bandOf, readInventory } from "./pipelineInventory";

const [sparks, seeds, theses] = PIPELINE_INVENTORY;

describe("the idea pipeline inventory", () => {
  it.each([
    [sparks, 0, "red", 0],
    [sparks, 14, "red", 47],
    [sparks, 15, "amber", 50],
    [sparks, 24, "amber", 80],
    [sparks, 25, "green", 83],
    [sparks, 31, "green", 100],
    [seeds, 4, "red", 27],
    [seeds, 5, "amber", 33],
    [seeds, 10, "green", 67],
    [theses, 0, "red", 0],
    [theses, 1, "amber", 20],
    [theses, 3, "green", 60],
    [theses, 6, "green", 100],
  ] as const)("%s at %i is %s with a bar %i%% wide", (card, count, band, width) => {
    expect(bandOf(card, count)).toBe(band);
    const vault = vaultWith({
      sparks: Array.from({ length: card === sparks ? count : 0 }, (_, i) => ({ id: `s${i}` })),
      ideas: Array.from({ length: card === seeds ? count : 0 }, (_, i) => idea(`i${i}`, { pipelineStage: "idea_seed" })),
      bigIdeas: Array.from({ length: card === theses ? count : 0 }, (_, i) => bigIdea(`b${i}`)),
    });
    const reading = readInventory(vault).find((r) => r.card === card)!;
    expect(reading).toMatchObject({ count, band, width });
  });

  it("counts only seed-stage ideas and active theses, and sends a click to its view", () => {
    const vault = vaultWith({
      ideas: [idea("a", { pipelineStage: "idea_seed" }), idea("b", { pipelineStage: "big_idea_thesis" }), idea("c")],
      bigIdeas: [bigIdea("x"), bigIdea("y", { status: "archived" })],
    });
    expect(readInventory(vault).map((r) => [r.card.label, r.count, r.card.target, r.card.view])).toEqual([
      ["Sparks", 0, 30, "feed"],
      ["Seeds", 1, 15, "ideas"],
      ["Theses", 1, 5, "ideas"],
    ]);
  });
});
