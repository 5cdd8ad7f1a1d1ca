// The ideas list: ideas, then big ideas, with display values that exist only in the list.

import type { BigIdea, Idea } from "../vault/formats/types";
import type { ListedNote } from "../notes/noteList";

/** An idea's list preview: its possible outputs, or its stage. */
export function ideaPreview(idea: Pick<Idea, "possibleOutputs" | "pipelineStage">): string {
  const outputs = Array.isArray(idea.possibleOutputs) ? idea.possibleOutputs : [];
  if (outputs.length > 0) return outputs.join(" · ");
  const stage = typeof idea.pipelineStage === "string" && idea.pipelineStage !== "none" ? idea.pipelineStage.replace(/_/g, "-") : "idea";
  return `Stage: ${stage}`;
}

export function ideaListItems(ideas: readonly Idea[], bigIdeas: readonly BigIdea[]): ListedNote[] {
  return [
    ...ideas.map((idea) => ({ ...idea, preview: ideaPreview(idea) })),
    ...bigIdeas.map((big) => ({ ...big, pipelineStage: "big_idea_thesis" })),
  ];
}
