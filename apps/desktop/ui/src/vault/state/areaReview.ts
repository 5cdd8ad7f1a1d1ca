// An area's review cycle: whole days since its last review, and when an area counts as needing the next one.

import type { Area } from "../formats/types";
import { wholeDaysSince } from "./dates";

/** An area is reviewed once a cycle of this many days. */
export const AREA_REVIEW_DAYS = 30;

/** Whole days since the area's `lastReviewed`; null when it has none or it cannot be read. */
export function daysSinceAreaReview(area: Pick<Area, "lastReviewed">, now: number): number | null {
  return wholeDaysSince(area.lastReviewed, now);
}

/** A review is overdue once more than a whole cycle has passed. */
export function reviewOverdue(days: number): boolean {
  return days > AREA_REVIEW_DAYS;
}

/**
 * Whether the area needs a review: more than 30 whole days since the last one. An area without a readable review
 * date answers `unreviewed`, because the views differ there: the sidebar shows no badge for it, while the command
 * center counts it as not reviewed.
 */
export function areaNeedsReview(area: Pick<Area, "lastReviewed">, now: number, unreviewed: boolean): boolean {
  const days = daysSinceAreaReview(area, now);
  return days === null ? unreviewed : reviewOverdue(days);
}
