// When the weekly review is due: the sidebar marks it and the command center nudges for it.

import { wholeDaysSince } from "./dates";

/** The review is due on a local Saturday or Sunday when never completed or completed 7 or more days ago. */
export function weeklyReviewDue(completedAt: string | undefined, now: number): boolean {
  const day = new Date(now).getDay();
  if (day !== 0 && day !== 6) return false;
  const days = wholeDaysSince(completedAt, now);
  return days === null ? !completedAt : days >= 7;
}
