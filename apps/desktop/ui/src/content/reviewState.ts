// The weekly content review's check-list state, kept per installation in local storage and rolled over each week.

import { CONTENT_REVIEW_KEY, readPref, writePref } from "../prefs/localPrefs";
import { getMondayOfCurrentWeek, WEEK_MS } from "../vault/state/dates";
import { clock } from "../clock/clock";

export const REVIEW_CHECKS = ["logged", "flagged", "calendar", "pruned"] as const;
export type ReviewCheck = (typeof REVIEW_CHECKS)[number];

export interface ContentReviewState {
  /** Monday (YYYY-MM-DD) of the week the ticks belong to. */
  weekKey: string;
  checks: Partial<Record<ReviewCheck, boolean>>;
  /** The week key of the last week in which all four were ticked. */
  lastCompletedWeek?: string;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

function checksOf(value: unknown): ContentReviewState["checks"] {
  const checks: ContentReviewState["checks"] = {};
  if (!isRecord(value)) return checks;
  for (const check of REVIEW_CHECKS) if (value[check] === true) checks[check] = true;
  return checks;
}

/**
 * The state for the week starting `monday`, from the stored text: this week's ticks when it belongs to this week;
 * a fresh week keeping `lastCompletedWeek` when it belongs to another; a fresh week when it is absent or unreadable.
 */
export function reviewStateFor(raw: string | null, monday: string): ContentReviewState {
  let stored: unknown = null;
  try {
    stored = raw === null ? null : JSON.parse(raw);
  } catch {
    stored = null;
  }
  if (!isRecord(stored)) return { weekKey: monday, checks: {} };
  const last = typeof stored.lastCompletedWeek === "string" ? { lastCompletedWeek: stored.lastCompletedWeek } : {};
  if (stored.weekKey === monday) return { weekKey: monday, checks: checksOf(stored.checks), ...last };
  return { weekKey: monday, checks: {}, ...last };
}

export const tickedCount = (state: ContentReviewState) => REVIEW_CHECKS.filter((c) => state.checks[c] === true).length;
export const isComplete = (state: ContentReviewState) => tickedCount(state) === REVIEW_CHECKS.length;

/** The state with one item flipped; ticking the fourth marks the week completed, unticking never clears that. */
export function toggleCheck(state: ContentReviewState, check: ReviewCheck): ContentReviewState {
  const next: ContentReviewState = { ...state, checks: { ...state.checks, [check]: state.checks[check] !== true } };
  if (isComplete(next)) next.lastCompletedWeek = next.weekKey;
  return next;
}

export const MISSED_REVIEW = "Missed last week's review — the loop broke. Run it now to catch up.";
export const ALMOST_DONE = "Week's almost done — haven't started this review yet.";

/**
 * The banner over the check-list: a missed week when the last completed week lies more than seven days before this
 * one; else, with nothing ticked from Thursday through Saturday (local weekday), the reminder; else none.
 */
export function reviewBanner(state: ContentReviewState, now = clock.now()): string | null {
  if (state.lastCompletedWeek) {
    const gap = Date.parse(`${state.weekKey}T00:00:00Z`) - Date.parse(`${state.lastCompletedWeek}T00:00:00Z`);
    if (gap > WEEK_MS) return MISSED_REVIEW;
  }
  const weekday = new Date(now).getDay();
  return tickedCount(state) === 0 && weekday >= 4 && weekday <= 6 ? ALMOST_DONE : null;
}

/** The state on display now, from local storage. */
export function readContentReview(now = clock.now()): ContentReviewState {
  return reviewStateFor(readPref(CONTENT_REVIEW_KEY, null), getMondayOfCurrentWeek(now));
}

/** Stores the whole state; a refused write is skipped. */
export function writeContentReview(state: ContentReviewState): void {
  writePref(CONTENT_REVIEW_KEY, JSON.stringify(state));
}
