// The sidebar's derived facts, apart from drawing.

import type { Insight } from "../vault/formats/types";
import { healthColour } from "../theme/healthColours";

export const RECENT_LIMIT = 5;

/**
 * The five insights with the greatest `updated` text (of equal ones, the first in the list), in that order. One pass
 * over the list, however long it is.
 */
export function recentInsights(insights: readonly Insight[]): Insight[] {
  const top: Insight[] = [];
  for (const insight of insights) {
    if (top.length === RECENT_LIMIT && !(insight.updated > top[RECENT_LIMIT - 1].updated)) continue;
    let at = top.length;
    while (at > 0 && insight.updated > top[at - 1].updated) at--;
    top.splice(at, 0, insight);
    if (top.length > RECENT_LIMIT) top.pop();
  }
  return top;
}

/** The colour token and label of a health or status dot; none for green. */
export function statusDot(value: string | undefined): { color: string; label: string } | null {
  if (value === "amber") return { color: healthColour(value), label: "Warning" };
  if (value === "red") return { color: healthColour(value), label: "Critical" };
  return null;
}
