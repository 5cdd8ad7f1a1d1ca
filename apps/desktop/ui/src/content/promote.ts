// Moving items up the idea pipeline: a spark becomes an idea seed, a seed becomes a big idea thesis.

import type { BigIdea, Idea, Insight, Spark } from "../vault/formats/types";

export const SEED_FORMATS: readonly { id: string; label: string }[] = [
  { id: "none", label: "Select format..." },
  { id: "newsletter", label: "Newsletter" },
  { id: "thread", label: "Thread" },
  { id: "video", label: "Video" },
  { id: "post", label: "Post" },
];

export interface SparkPromoteForm {
  connections: boolean;
  audienceClear: boolean;
  formatObvious: boolean;
  audience: string;
  format: string;
}

export const EMPTY_SPARK_FORM: SparkPromoteForm = {
  connections: false,
  audienceClear: false,
  formatObvious: false,
  audience: "",
  format: "none",
};

/** All three criteria ticked, an audience named and a format chosen. */
export function canPromoteSpark(form: SparkPromoteForm): boolean {
  return form.connections && form.audienceClear && form.formatObvious && form.audience.trim() !== "" && form.format !== "none";
}

/** The spark's source insight, when it names one that exists. */
export function sourceInsightOf(spark: Spark, insights: readonly Insight[]): Insight | undefined {
  return spark.sourceInsight ? insights.find((i) => i.id === spark.sourceInsight) : undefined;
}

export function ideaFromSpark(spark: Spark, form: SparkPromoteForm, source: Insight | undefined, id: string, today: string): Idea {
  return {
    id,
    title: spark.title ?? "",
    type: "idea",
    body: spark.angle ?? "",
    context: form.audience.trim(),
    pipelineStage: "idea_seed",
    formatTarget: form.format,
    sourceConnections: source ? [source.id] : [],
    possibleOutputs: [],
    created: today,
    status: "idea",
    tags: [],
  };
}

export interface SeedPromoteForm {
  published: boolean;
  worldview: boolean;
  /** The resonant pieces named: a condition only, never stored. */
  pieces: string;
  audience: string;
}

/** The form as it opens for a seed: boxes clear, no pieces, the audience from the seed's context. */
export function seedFormFor(seed: Idea): SeedPromoteForm {
  return { published: false, worldview: false, pieces: "", audience: seed.context ?? "" };
}

export function canPromoteSeed(form: SeedPromoteForm): boolean {
  return form.published && form.worldview && form.pieces.trim() !== "" && form.audience.trim() !== "";
}

export function bigIdeaFromSeed(seed: Idea, form: SeedPromoteForm, id: string, today: string): BigIdea {
  return {
    id,
    title: seed.title,
    type: "bigIdea",
    thesis: seed.body ?? "",
    whyItMatters: seed.context ?? "",
    audience: form.audience.trim(),
    sourceConnections: seed.sourceConnections ?? [],
    possibleOutputs: seed.possibleOutputs ?? [],
    created: today,
    status: "active",
  };
}

/** The seed once it has become a thesis. */
export function promotedSeed(seed: Idea): Idea {
  return { ...seed, pipelineStage: "big_idea_thesis" };
}
