// Runs test code in a chosen local time zone. Node re-reads `process.env.TZ` whenever it is assigned, so `Date`'s
// local fields and `Intl` follow the new zone at once, within the same test file; the previous zone comes back after.

/** East and west of UTC, with a zone at UTC: the zones the date tests run under. */
export const TEST_TIME_ZONES = ["UTC", "Pacific/Auckland", "Asia/Tokyo", "Europe/Berlin", "America/New_York", "Pacific/Honolulu"] as const;

export function inTimeZone<T>(zone: string, run: () => T): T {
  const previous = process.env.TZ;
  process.env.TZ = zone;
  const restore = () => {
    if (previous === undefined) delete process.env.TZ;
    else process.env.TZ = previous;
  };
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
