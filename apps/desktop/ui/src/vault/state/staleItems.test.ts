// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Idea, Insight, Spark } from "../formats/types";
import { getStaleIdeaSeeds, getStaleInsightSparks, getStaleRawInsights, sparkAgeWeeks } from "./staleItems";

const NOW = Date.parse("2025-03-29T00:00:00.000Z");
const daysAgo = (n: number) => new Date(NOW - n * 86_400_000).toISOString();

describe("stale items", () => {
  it("a spark created 28 days ago is stale, 27 days ago is not; without a date its stored age counts", () => {
    const sparks = [{ id: "a", created: daysAgo(28) }, { id: "b", created: daysAgo(27) }, { id: "c", age_weeks: 5 }] as Spark[];
    expect(getStaleInsightSparks(sparks, NOW).map((s) => s.id)).toEqual(["a", "c"]);
    expect(sparkAgeWeeks({ id: "d", created: "nonsense" }, NOW)).toBe(0);
  });

  it("raw insights and idea seeds are stale at 8 weeks; empty or invalid dates never", () => {
    const insights = [
      { id: "a", status: "raw", created: daysAgo(56) },
      { id: "b", status: "linked", created: daysAgo(90) },
      { id: "c", status: "raw", created: daysAgo(55) },
      { id: "d", status: "raw", created: "" },
    ] as Insight[];
    expect(getStaleRawInsights(insights, NOW).map((i) => i.id)).toEqual(["a"]);
    const ideas = [
      { id: "a", pipelineStage: "idea_seed", created: "2025-01-31" },
      { id: "b", pipelineStage: "none", created: "2024-01-01" },
    ] as Idea[];
    expect(getStaleIdeaSeeds(ideas, NOW).map((i) => i.id)).toEqual(["a"]);
  });
});
