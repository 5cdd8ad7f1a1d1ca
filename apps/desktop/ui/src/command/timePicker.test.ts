// @vitest-environment node
import { describe, expect, it } from "vitest";
import { PICKER_HOURS, pickHour, pickMinute } from "./timePicker";

describe("time picker values", () => {
  it("offers the hours 05 to 23", () => {
    expect(PICKER_HOURS[0]).toBe("05");
    expect(PICKER_HOURS[PICKER_HOURS.length - 1]).toBe("23");
    expect(PICKER_HOURS).toHaveLength(19);
  });

  it.each([
    ["", "hour", "07", "07:00"],
    ["09:45", "hour", "14", "14:45"],
    ["", "minute", "30", "09:30"],
    ["14:00", "minute", "15", "14:15"],
    ["nonsense", "minute", "45", "09:45"],
  ])("from %j, picking the %s %s gives %s", (value, part, pick, expected) => {
    expect(part === "hour" ? pickHour(value, pick) : pickMinute(value, pick)).toBe(expected);
  });
});
