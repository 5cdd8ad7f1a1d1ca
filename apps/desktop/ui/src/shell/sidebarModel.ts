// The sidebar's derived facts, apart from drawing.

import type { Insight } from "../vault/formats/types";
import { wholeDaysSince } from "../vault/state/dates";
import { healthColour } from "../theme/healthColours";

export const RECENT_LIMIT = 5;

/** The review is due on a local Saturday or Sunday when never completed or completed 7 or more days ago. */
export function weeklyReviewDue(completedAt: string | undefined, now: number): boolean {
  const day = new Date(now).getDay();
  if (day !== 0 && day !== 6) return false;
  const days = wholeDaysSince(completedAt, now);
  return days === null ? !completedAt : days >= 7;
}

/** The five insights with the greatest `updated` text. */
export function recentInsights(insights: readonly Insight[]): Insight[] {
  return [...insights]
    .sort((a, b) => (a.updated < b.updated ? 1 : a.updated > b.updated ? -1 : 0))
    .slice(0, RECENT_LIMIT);
}

/** The colour token and label of a health or status dot; none for green. */
export function statusDot(value: string | undefined): { color: string; label: string } | null {
  if (value === "amber") return { color: healthColour(value), label: "Warning" };
  if (value === "red") return { color: healthColour(value), label: "Critical" };
  return null;
}
