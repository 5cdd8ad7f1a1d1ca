// @vitest-environment node
import { describe, expect, it } from "vitest";
import { areaNeedsReview, daysSinceAreaReview } from "./areaReview";

const NOW = Date.parse("2026-03-01T10:00:00.000Z");
const DAY = 86_400_000;
const daysAgo = (days: number) => new Date(NOW - days * DAY).toISOString().slice(0, 10);

describe("an area's review", () => {
  it.each([
    // last reviewed, whole days, needs review where an unreviewed area does not, and where it does
    [daysAgo(31), 31, true, true],
    [daysAgo(30), 30, false, false],
    ["2026-01-30T12:00:00.000Z", 29, false, false],
    ["", null, false, true],
    ["not a date", null, false, true],
    [undefined, null, false, true],
  ])("reviewed %j: %j days, needs review %s (or %s when unreviewed counts)", (lastReviewed, days, needs, needsCounted) => {
    const area = { lastReviewed: lastReviewed as string };
    expect(daysSinceAreaReview(area, NOW)).toBe(days);
    expect(areaNeedsReview(area, NOW, false)).toBe(needs);
    expect(areaNeedsReview(area, NOW, true)).toBe(needsCounted);
  });
});
