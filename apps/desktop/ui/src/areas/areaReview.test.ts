// @vitest-environment node
import { describe, expect, it } from "vitest";
import { DATE_LINE_TIME_ZONES, inTimeZoneForBlock } from "../testing/timeZone";
import { reviewOverdue } from "../vault/state/areaReview";
import { daysSinceReview, healthStatusLine, reviewCycle } from "./areaReview";

const NOW = Date.parse("2025-04-01T15:00:00Z");

describe("area review cycle", () => {
  it.each([
    ["2025-03-01", 31, true, 100, "var(--coral)"],
    ["2025-03-02", 30, false, 100, "var(--coral)"],
    ["2025-03-04", 28, false, (28 / 30) * 100, "var(--coral)"],
    ["2025-03-12", 20, false, (20 / 30) * 100, "var(--amber)"],
    ["2025-03-13", 19, false, (19 / 30) * 100, "var(--green)"],
    ["2025-04-01", 0, false, 0, "var(--green)"],
    ["", 0, false, 0, "var(--green)"],
    ["not a date", 0, false, 0, "var(--green)"],
    // A time stamp (an unquoted YAML date and time reads as one) counts from its moment, as in the sidebar and the
    // command center; it used to count as today here.
    ["2025-03-01T10:00:00.000Z", 31, true, 100, "var(--coral)"],
  ])("reviewed %j: %i days, overdue %s, bar %d%% %s", (lastReviewed, days, overdue, percent, color) => {
    expect(daysSinceReview({ lastReviewed }, NOW)).toBe(days);
    expect(reviewOverdue(days)).toBe(overdue);
    expect(reviewCycle(days)).toEqual({ percent, color });
  });

  it.each([
    ["red", "2025-03-01", "Marked critical at last review — significant work needed here."],
    ["amber", "2025-03-01", "Marked for attention at last review — some standards need work."],
    ["green", "", "No review recorded yet."],
    ["green", "not a date", "No review recorded yet."],
    ["green", "2025-03-01T10:00:00.000Z", "Marked healthy at last review. Next review due Mar 31, 2025."],
    [undefined, undefined, "No review recorded yet."],
  ])("status %j reviewed %j reads %j", (status, lastReviewed, line) => {
    expect(healthStatusLine(status, lastReviewed, "en-US")).toBe(line);
  });

  describe.each(DATE_LINE_TIME_ZONES)("the next review date in %s", (zone) => {
    inTimeZoneForBlock(zone);
    it("is the calendar date 30 days after the last review", () => {
      expect(healthStatusLine("green", "2025-03-01", "en-US")).toBe("Marked healthy at last review. Next review due Mar 31, 2025.");
      expect(healthStatusLine(undefined, "2024-12-15", "en-US")).toBe("Marked healthy at last review. Next review due Jan 14, 2025.");
    });
  });
});
