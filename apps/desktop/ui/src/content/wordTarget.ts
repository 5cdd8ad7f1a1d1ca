// The content editor's word target: how long a piece of each type should be and how far the draft has come.

import { countWords } from "../editor/counts";
import type { Health } from "../theme/healthColours";
import { cappedPercent } from "./bars";

export const WORD_TARGETS: Readonly<Record<string, number>> = {
  "long-form": 1200,
  "short-form": 280,
  "build-log": 400,
  drop: 200,
};

/** The target of an entry type; an entry without a type counts as short-form, an unknown type gets 280 too. */
export function wordTargetOf(entryType: unknown): number {
  return (typeof entryType === "string" && WORD_TARGETS[entryType]) || WORD_TARGETS["short-form"];
}

/** Words of the draft's markdown: whitespace-separated runs, so a lone mark ("-", "#") counts as a word. */
export function draftWords(markdown: string): number {
  return countWords(markdown).words;
}

export interface TargetBar {
  percent: number;
  colour: Health;
}

export function targetBar(words: number, target: number): TargetBar {
  const percent = cappedPercent(words, target);
  return { percent, colour: percent >= 80 ? "green" : percent >= 40 ? "amber" : "red" };
}
