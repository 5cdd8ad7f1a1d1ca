// @vitest-environment node
import { describe, expect, it } from "vitest";
import { area, bigIdea, idea, insight, project, vaultWith } from "../shell/testing";
import type { FeedItem, Spark } from "../vault/formats/types";
import { emptyContent } from "../vault/state/contentTypes";
import type { Vault } from "../vault/state/vaultModel";
import { statusIndicators, type StatusIndicator } from "./statusIndicators";

const NOW = Date.parse("2026-03-07T12:00:00.000Z");
const daysAgo = (n: number) => new Date(NOW - n * 86_400_000).toISOString();
const feed = (id: string, age: number, flagged = false): FeedItem => ({ id, text: id, reaction: "", flagged, age });

const indicator = (vault: Vault, key: StatusIndicator["key"]) => {
  const found = statusIndicators(vault, NOW).find((i) => i.key === key)!;
  return [found.status, found.detail];
};

describe("status indicators", () => {
  it("an empty vault", () => {
    expect(statusIndicators(vaultWith({}), NOW).map((i) => [i.label, i.status, i.detail])).toEqual([
      ["Knowledge pipeline", "green", "Flowing"],
      ["Projects moving", "green", "All on track"],
      ["Content inventory", "amber", "0 ideas in pipeline"],
      ["Daily rhythm", "amber", "No actuals yet"],
      ["Capture flow", "green", "Clear"],
      ["Stale material", "green", "Clear"],
      ["Area maintenance", "green", "All areas reviewed recently"],
      ["North Star review", "amber", "Not yet reviewed"],
    ]);
  });

  it.each([
    ["pipeline", vaultWith({ insights: [insight("a", { status: "raw" }), insight("b", { status: "raw", links: [{ id: "a", reason: "", direction: "lateral" }] })] }), ["amber", "1 raw notes need links"]],
    [
      "projects",
      vaultWith({ projects: [project("a", "active", { title: "Alpha", health: "amber" }), project("b", "active", { title: "Beta", health: "amber" }), project("c", "paused", { health: "amber" })] }),
      ["amber", "Alpha, Beta needs attention"],
    ],
    ["content", vaultWith({ ideas: [idea("a")], bigIdeas: [bigIdea("b")] }), ["green", "2 ideas in pipeline"]],
    ["rhythm", vaultWith({ today: { primaryOutcome: "", top3: [], kpi: { tasks: 0, focusMin: 5, notesProcessed: 0, insights: 0 } } }), ["green", "KPI logged today"]],
    ["capture", vaultWith({ feed: [feed("a", 50), feed("b", 10)] }), ["green", "1 item needs processing"]],
    ["capture", vaultWith({ feed: [feed("a", 50), feed("b", 48), feed("c", 1, true)] }), ["amber", "2 items need processing"]],
    ["areaMaint", vaultWith({ areas: [area("a", { lastReviewed: daysAgo(31) }), area("b", { lastReviewed: daysAgo(30) })] }), ["amber", "1 area not reviewed in 30+ days"]],
    ["areaMaint", vaultWith({ areas: [area("a", { lastReviewed: "" }), area("b", { lastReviewed: daysAgo(40) }), area("c", { lastReviewed: "nonsense" })] }), ["red", "3 areas not reviewed in 30+ days"]],
    ["northStar", vaultWith({ content: { ...emptyContent(), northStar: { audience: "", promise: "", themes: [], lastReviewedAt: "2026-03-01" } } }), ["green", "Reviewed 6d ago"]],
  ] as [StatusIndicator["key"], Vault, string[]][])("%s", (key, vault, expected) => {
    expect(indicator(vault, key)).toEqual(expected);
  });

  it.each([
    [89, "green"],
    [90, "amber"],
    [179, "amber"],
    [180, "red"],
  ])("the north star reviewed %i days ago is %s", (days, status) => {
    const lastReviewedAt = new Date(NOW - days * 86_400_000).toISOString().slice(0, 10);
    const vault = vaultWith({ content: { ...emptyContent(), northStar: { audience: "", promise: "", themes: [], lastReviewedAt } } });
    expect(indicator(vault, "northStar")[0]).toBe(status);
  });

  it("counts stale material: raw insights untouched for more than 14 days, sparks of 4 stored weeks, seeds of 8 weeks", () => {
    const vault = vaultWith({
      insights: [
        insight("old", { status: "raw", updated: daysAgo(15) }),
        insight("edge", { status: "raw", updated: daysAgo(14) }),
        insight("linked", { status: "linked", updated: daysAgo(90) }),
      ],
      sparks: [{ id: "s4", age_weeks: 4 }, { id: "s3", age_weeks: 3, created: daysAgo(60) }] as Spark[],
      ideas: [idea("seed", { pipelineStage: "idea_seed", created: daysAgo(56) }), idea("young", { pipelineStage: "idea_seed", created: daysAgo(55) })],
    });
    expect(indicator(vault, "stalled")).toEqual(["amber", "3 items need attention"]);
  });
});
