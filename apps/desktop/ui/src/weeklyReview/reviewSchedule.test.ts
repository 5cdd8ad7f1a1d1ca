// @vitest-environment node
import { describe, expect, it } from "vitest";
import { TEST_TIME_ZONES, inTimeZone } from "../testing/timeZone";
import {
  clampStep,
  harvestRange,
  progressLine,
  pruningSkippedText,
  reviewBanner,
  reviewSteps,
  weeksBehind,
} from "./reviewSchedule";

const DAY = 86_400_000;

describe("harvest range", () => {
  // Per zone, in the order of TEST_TIME_ZONES (UTC, Auckland, Tokyo, Berlin, New York, Honolulu): start and days.
  const RANGES: [name: string, now: string, completedAt: string | undefined, ranges: string[]][] = [
    ["a Wednesday, never completed", "2026-03-04T12:00:00.000Z", undefined, Array(6).fill("2026-03-02 3")],
    [
      "early Monday in UTC, still Sunday evening in Honolulu",
      "2026-03-02T06:00:00.000Z",
      undefined,
      ["2026-03-02 1", "2026-03-02 1", "2026-03-02 1", "2026-03-02 1", "2026-03-02 1", "2026-02-23 8"],
    ],
    [
      "late Sunday in UTC, already Monday east of it",
      "2026-03-01T23:30:00.000Z",
      undefined,
      ["2026-02-23 7", "2026-03-02 1", "2026-03-02 1", "2026-03-02 1", "2026-02-23 7", "2026-02-23 7"],
    ],
    // Completed yesterday (a Wednesday): the range starts today and covers one day.
    ["a Thursday, completed the day before", "2026-03-05T12:00:00.000Z", "2026-03-04T12:00:00.000Z", Array(6).fill("2026-03-05 1")],
    ["a Thursday, completed the week before", "2026-03-05T12:00:00.000Z", "2026-02-25T12:00:00.000Z", Array(6).fill("2026-03-02 4")],
    ["completed today", "2026-03-05T12:00:00.000Z", "2026-03-05T08:00:00.000Z", Array(6).fill("2026-03-06 1")],
    ["an unreadable completion counts as none", "2026-03-04T12:00:00.000Z", "nonsense", Array(6).fill("2026-03-02 3")],
  ];

  it.each(RANGES)("%s", (_name, now, completedAt, ranges) => {
    TEST_TIME_ZONES.forEach((zone, i) => {
      const { start, days } = inTimeZone(zone, () => harvestRange(completedAt, Date.parse(now)));
      expect(`${zone} ${start} ${days}`).toBe(`${zone} ${ranges[i]}`);
    });
  });
});

describe("weeks behind and the banner", () => {
  const NOW = Date.parse("2026-03-07T23:30:00.000Z");
  it.each([
    [undefined, 0, null],
    [13, 0, null],
    [14, 1, "amber ⚠ You're 1 week behind. Consider scanning the previous week's data in the Harvest step. "],
    [21, 2, "amber ⚠ You're 2 weeks behind. Consider scanning the previous week's data in the Harvest step. "],
    [28, 3, "red ⚠ You've missed 3 weeks. Missed daily logs are preserved in .velmora/daily-logs/. "],
  ])("completed %s days ago: %i weeks behind", (days, weeks, banner) => {
    for (const zone of TEST_TIME_ZONES) {
      inTimeZone(zone, () => {
        const completedAt = days === undefined ? undefined : new Date(NOW - days * DAY).toISOString();
        expect(weeksBehind(completedAt, NOW)).toBe(weeks);
        const shown = reviewBanner(weeks);
        expect(shown && `${shown.tone} ${shown.text}`).toBe(banner);
        expect(shown?.offersAbbreviated ?? false).toBe(weeks >= 3);
      });
    }
  });

  it("the abbreviated run names what pruning it skips", () => {
    expect(pruningSkippedText({ sparks: 0, rawNotes: 0, seeds: 0 })).toBeNull();
    expect(pruningSkippedText({ sparks: 1, rawNotes: 0, seeds: 0 })).toBe(
      "Pruning step skipped — 1 stale item (1 spark, 0 raw notes, 0 seeds) need attention. Run Full review to address.",
    );
    expect(pruningSkippedText({ sparks: 2, rawNotes: 1, seeds: 3 })).toBe(
      "Pruning step skipped — 6 stale items (2 sparks, 1 raw note, 3 seeds) need attention. Run Full review to address.",
    );
  });
});

describe("steps", () => {
  it("a full run has five steps and an abbreviated one two; switching keeps a step in range", () => {
    expect(reviewSteps(false)).toHaveLength(5);
    expect(reviewSteps(true)).toEqual(["Harvest", "Next Week Setup"]);
    expect(reviewSteps(true)[clampStep(3, 2)]).toBe("Next Week Setup");
    expect(reviewSteps(false)[clampStep(1, 5)]).toBe("Knowledge Review");
    expect(progressLine(0, 5, false)).toBe("Step 1 of 5 — all steps required");
    expect(progressLine(1, 2, true)).toBe("Step 2 of 2 — abbreviated mode");
  });
});
