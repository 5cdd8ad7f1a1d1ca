// Ages of sparks and the items the weekly review and the command center call stale.

import type { Idea, Insight, Spark } from "../formats/types";
import { weeksSince } from "./dates";
import { clock } from "../../clock/clock";

/** Weeks since the spark was created, or its stored `age_weeks` when it has no creation date. */
export function sparkAgeWeeks(spark: Spark, now = clock.now()): number {
  if (spark.created) return weeksSince(spark.created, now) ?? 0;
  return typeof spark.age_weeks === "number" ? spark.age_weeks : 0;
}

export const getStaleInsightSparks = (sparks: Spark[], now = clock.now()) =>
  sparks.filter((spark) => sparkAgeWeeks(spark, now) >= 4);

export const getStaleRawInsights = (insights: Insight[], now = clock.now()) =>
  insights.filter((insight) => insight.status === "raw" && (weeksSince(insight.created, now) ?? -1) >= 8);

export const getStaleIdeaSeeds = (ideas: Idea[], now = clock.now()) =>
  ideas.filter((idea) => idea.pipelineStage === "idea_seed" && (weeksSince(idea.created, now) ?? -1) >= 8);
