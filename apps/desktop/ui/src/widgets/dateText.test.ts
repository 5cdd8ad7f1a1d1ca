// @vitest-environment node
import { describe, expect, it } from "vitest";
import { caretAfterDigits, dateDraft, digitsBefore, stepDate } from "./dateText";

describe("typing a date as digits", () => {
  it.each([
    ["", ""],
    ["2", "2"],
    ["2026", "2026"],
    ["2026-", "2026"],
    ["20260", "2026-0"],
    ["202603", "2026-03"],
    ["2026031", "2026-03-1"],
    ["20260315", "2026-03-15"],
    ["2026-03-15", "2026-03-15"],
    ["2026-03-159", "2026-03-15"],
    ["15/03/2026", "1503-20-26"],
    ["abc", ""],
  ])("%j reads %j", (typed, draft) => {
    expect(dateDraft(typed)).toBe(draft);
  });

  it.each([
    ["2026-02-28", 1, undefined, undefined, "2026-03-01"],
    ["2026-01-01", -1, undefined, undefined, "2025-12-31"],
    ["2026-03-10", -1, "2026-03-10", undefined, "2026-03-10"],
    ["2026-03-31", 1, undefined, "2026-03-31", "2026-03-31"],
    ["2026-01-01", 0, "2026-02-01", undefined, "2026-02-01"],
  ])("%s stepped by %d within [%s, %s] is %s", (date, days, min, max, expected) => {
    expect(stepDate(date, days, min, max)).toBe(expected);
  });

  it("keeps the caret after the same digits once the text is laid out again", () => {
    // "20260" typed with the caret at its end becomes "2026-0": the caret stays after the fifth digit.
    expect(caretAfterDigits("2026-0", digitsBefore("20260", 5))).toBe(6);
    // A digit typed into the middle: the caret stays after it, past the dash put in before it.
    expect(caretAfterDigits("2026-03-15", digitsBefore("2026-031-5", 8))).toBe(9);
    expect(caretAfterDigits("2026-03-15", 0)).toBe(0);
  });
});
