// Runs test code in a chosen local time zone. Node re-reads `process.env.TZ` whenever it is assigned, so `Date`'s
// local fields and `Intl` follow the new zone at once, within the same test file; the previous zone comes back after.

import { afterAll, beforeAll } from "vitest";

/** East and west of UTC, with a zone at UTC: the zones the date tests run under. Tables of results follow this order. */
export const TEST_TIME_ZONES = ["UTC", "Pacific/Auckland", "Asia/Tokyo", "Europe/Berlin", "America/New_York", "Pacific/Honolulu"] as const;

/**
 * UTC, the two extremes where the local date differs from the UTC date for most of the day (UTC+14 and UTC−12), and
 * one with daylight saving changes; each with its offset in January as `Date.getTimezoneOffset` gives it.
 */
export const DATE_LINE_TIME_ZONES: readonly [zone: string, januaryOffsetMinutes: number][] = [
  ["UTC", 0],
  ["Pacific/Kiritimati", -840],
  ["Etc/GMT+12", 720],
  ["America/Los_Angeles", 480],
];

/** Switches the process to `zone`; the returned function switches it back. */
function switchTo(zone: string): () => void {
  const previous = process.env.TZ;
  process.env.TZ = zone;
  return () => {
    if (previous === undefined) delete process.env.TZ;
    else process.env.TZ = previous;
  };
}

/** Runs `run` in `zone` (and a promise it returns until it settles), then restores the zone. */
export function inTimeZone<T>(zone: string, run: () => T): T {
  const restore = switchTo(zone);
  let result: T;
  try {
    result = run();
  } catch (e) {
    restore();
    throw e;
  }
  if (result instanceof Promise) return result.finally(restore) as T;
  restore();
  return result;
}

/** Inside a describe block: runs the block's tests in `zone`, and restores the zone after the block. */
export function inTimeZoneForBlock(zone: string): void {
  let restore = () => {};
  beforeAll(() => {
    restore = switchTo(zone);
  });
  afterAll(() => restore());
}
