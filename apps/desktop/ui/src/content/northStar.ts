// The content north star: its review nudge and the rows of its core themes.

import { wholeDaysSince } from "../vault/state/dates";
import type { NorthStar, NorthStarTheme } from "../vault/state/contentTypes";
import { clock } from "../clock/clock";

/** A north star reviewed this many days ago or more asks to be reviewed again. */
export const NORTH_STAR_REVIEW_DAYS = 90;
export const MAX_THEMES = 5;

/**
 * The nudge beside the north star's heading, or null when the last review is recent. A review date that is not a
 * date counts as never reviewed.
 */
export function northStarNudge(lastReviewedAt: string | undefined, now = clock.now()): string | null {
  const days = wholeDaysSince(lastReviewedAt, now);
  if (days === null) return "Not reviewed in ever — still accurate?";
  return days >= NORTH_STAR_REVIEW_DAYS ? `Not reviewed in ${days}d — still accurate?` : null;
}

// The rows of the core themes each carry a key held in memory only, so a row keeps its own field while the rows
// around it come and go: removing a theme never hands its text to the next row, and a label saved on leaving a
// field lands on the theme of that row wherever it now stands. The file keeps the plain list.

/** Keys for `count` themes: the ones held, then new ones for themes added since (a reload may also drop some). */
export function alignRowKeys(keys: readonly string[], count: number, newKey: () => string): string[] {
  if (keys.length === count) return keys as string[];
  const aligned = keys.slice(0, count);
  while (aligned.length < count) aligned.push(newKey());
  return aligned;
}

/** The themes and keys without the row `key`. */
export function removeThemeRow(themes: readonly NorthStarTheme[], keys: readonly string[], key: string) {
  const at = keys.indexOf(key);
  if (at < 0) return { themes: [...themes], keys: [...keys] };
  return { themes: themes.filter((_, i) => i !== at), keys: keys.filter((_, i) => i !== at) };
}

/** The themes with the row `key` changed; unchanged when that row is gone. */
export function updateThemeRow(
  themes: readonly NorthStarTheme[],
  keys: readonly string[],
  key: string,
  change: (theme: NorthStarTheme) => NorthStarTheme,
): NorthStarTheme[] {
  const at = keys.indexOf(key);
  return themes.map((theme, i) => (i === at ? change(theme) : theme));
}

/** A theme linked to a map of content, or unlinked when `mocId` is empty. */
export function withMoc(theme: NorthStarTheme, mocId: string): NorthStarTheme {
  const { mocId: _dropped, ...rest } = theme;
  return mocId ? { ...rest, mocId } : rest;
}

export function withLabel(theme: NorthStarTheme, label: string): NorthStarTheme {
  return { ...theme, label };
}

export function reviewedNorthStar(northStar: NorthStar, today: string): NorthStar {
  return { ...northStar, lastReviewedAt: today };
}
