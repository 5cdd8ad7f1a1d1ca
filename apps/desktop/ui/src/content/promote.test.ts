import { describe, expect, it } from "vitest";
import { idea, insight } from "../shell/testing";
import {
  EMPTY_SPARK_FORM,
  bigIdeaFromSeed,
  canPromoteSeed,
  canPromoteSpark,
  ideaFromSpark,
  promotedSeed,
  seedFormFor,
  sourceInsightOf,
  type SeedPromoteForm,
  type SparkPromoteForm,
} from "./promote";

const sparkReady: SparkPromoteForm = { connections: true, audienceClear: true, formatObvious: true, audience: "Makers", format: "thread" };
const seedReady: SeedPromoteForm = { published: true, worldview: true, pieces: "Two pieces", audience: "Makers" };

describe("promoting a spark to an idea seed", () => {
  it.each([
    [{}, true],
    [{ connections: false }, false],
    [{ audienceClear: false }, false],
    [{ formatObvious: false }, false],
    [{ audience: "   " }, false],
    [{ format: "none" }, false],
  ] as [Partial<SparkPromoteForm>, boolean][])("with %j the button is enabled: %s", (change, enabled) => {
    expect(canPromoteSpark({ ...sparkReady, ...change })).toBe(enabled);
  });

  it("starts from a cleared form", () => {
    expect(canPromoteSpark(EMPTY_SPARK_FORM)).toBe(false);
  });

  it("makes a seed from the spark, sourced from its insight when that exists", () => {
    const spark = { id: "s1", title: "Spark", angle: "An angle", sourceInsight: "i1" };
    const source = sourceInsightOf(spark, [insight("i1")]);
    expect(ideaFromSpark(spark, { ...sparkReady, audience: " Makers " }, source, "new", "2026-03-04")).toEqual({
      id: "new",
      title: "Spark",
      type: "idea",
      body: "An angle",
      context: "Makers",
      pipelineStage: "idea_seed",
      formatTarget: "thread",
      sourceConnections: ["i1"],
      possibleOutputs: [],
      created: "2026-03-04",
      status: "idea",
      tags: [],
    });
    const orphan = { id: "s2", title: "Orphan", sourceInsight: "missing" };
    const made = ideaFromSpark(orphan, sparkReady, sourceInsightOf(orphan, [insight("i1")]), "n2", "2026-03-04");
    expect(made).toMatchObject({ body: "", sourceConnections: [] });
  });
});

describe("promoting a seed to a big idea thesis", () => {
  it.each([
    [{}, true],
    [{ published: false }, false],
    [{ worldview: false }, false],
    [{ pieces: " " }, false],
    [{ audience: "" }, false],
  ] as [Partial<SeedPromoteForm>, boolean][])("with %j the button is enabled: %s", (change, enabled) => {
    expect(canPromoteSeed({ ...seedReady, ...change })).toBe(enabled);
  });

  it("opens with the seed's context as audience, and makes an active thesis from the seed", () => {
    const seed = idea("seed", { title: "Seed", body: "Claim", context: "Who", pipelineStage: "idea_seed", sourceConnections: ["c1"], possibleOutputs: ["post"] });
    expect(seedFormFor(seed)).toEqual({ published: false, worldview: false, pieces: "", audience: "Who" });
    expect(bigIdeaFromSeed(seed, { ...seedReady, audience: " Solo creators " }, "big", "2026-03-04")).toEqual({
      id: "big",
      title: "Seed",
      type: "bigIdea",
      thesis: "Claim",
      whyItMatters: "Who",
      audience: "Solo creators",
      sourceConnections: ["c1"],
      possibleOutputs: ["post"],
      created: "2026-03-04",
      status: "active",
    });
    expect(promotedSeed(seed).pipelineStage).toBe("big_idea_thesis");
  });
});
