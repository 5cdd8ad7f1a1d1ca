// @vitest-environment node
import { describe, expect, it } from "vitest";
import { isIsoDate, wholeDaysSince } from "./dates";

const NOW = Date.parse("2026-03-01T10:00:00.000Z");

describe("whole days since", () => {
  it.each([
    // stamp, whole days (null: no count)
    ["2026-03-01", 0],
    ["2026-02-28", 1], // a date counts from 00:00 UTC: one day and ten hours
    ["2026-01-30", 30],
    ["2026-02-28T10:00:00.000Z", 1],
    ["2026-02-28T10:00:00.001Z", 0],
    ["2026-03-02", -1], // a date ahead of today
    ["", null],
    ["not a date", null],
    ["2026-13-01", null],
    [undefined, null],
    [null, null],
    [20260301, null],
  ])("%j: %j", (stamp, days) => {
    expect(wholeDaysSince(stamp, NOW)).toBe(days);
  });
});

describe("isIsoDate", () => {
  it.each([
    ["2026-03-15", true],
    ["2024-02-29", true],
    ["2026-02-29", false],
    ["2026-02-30", false],
    ["2026-04-31", false],
    ["2026-13-01", false],
    ["2026-03-1", false],
    ["2026-03-15T00:00:00Z", false],
    ["", false],
    [20260315, false],
    [null, false],
  ])("%j is a calendar date: %s", (value, valid) => {
    expect(isIsoDate(value)).toBe(valid);
  });
});
