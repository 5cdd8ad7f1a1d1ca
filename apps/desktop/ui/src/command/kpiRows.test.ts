// @vitest-environment node
import { describe, expect, it } from "vitest";
import { kpiActualText, kpiFromTexts, parseKpiActual } from "./kpiRows";

describe("KPI actuals", () => {
  it.each([
    ["4", 4],
    [" 12 ", 12],
    ["7 tasks", 7],
    ["abc", 0],
    ["", 0],
    ["-3", 0],
    ["2.5", 2],
  ])("%j reads %i", (text, value) => {
    expect(parseKpiActual(text)).toBe(value);
  });

  it("shows stored numbers above 0 and leaves the rest empty", () => {
    expect([kpiActualText(3), kpiActualText(0), kpiActualText(undefined), kpiActualText("5")]).toEqual(["3", "", "", ""]);
    expect(kpiFromTexts({ tasks: "3", focusMin: "x", notesProcessed: "", insights: "1" })).toEqual({
      tasks: 3,
      focusMin: 0,
      notesProcessed: 0,
      insights: 1,
    });
  });
});
