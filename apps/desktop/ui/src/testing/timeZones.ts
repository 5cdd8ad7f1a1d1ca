// Time zones for date tests: UTC, the two extremes where the local date differs from the UTC date for most of the
// day (UTC+14 and UTC−12), and one with daylight saving changes. Node applies a new TZ at once.

import { afterAll, beforeAll, expect, it } from "vitest";

export const TEST_ZONES: readonly [zone: string, januaryOffsetMinutes: number][] = [
  ["UTC", 0],
  ["Pacific/Kiritimati", -840],
  ["Etc/GMT+12", 720],
  ["America/Los_Angeles", 480],
];

/** Inside a describe block: switches the process to `zone` for the block and checks that the switch took. */
export function runInZone(zone: string, januaryOffsetMinutes: number): void {
  const before = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = zone;
  });
  afterAll(() => {
    if (before === undefined) delete process.env.TZ;
    else process.env.TZ = before;
  });
  it(`runs in ${zone}`, () => {
    expect(new Date(Date.UTC(2025, 0, 1)).getTimezoneOffset()).toBe(januaryOffsetMinutes);
  });
}
