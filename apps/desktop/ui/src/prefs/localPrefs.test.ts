import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  DAILY_LOG_RETENTION_KEY,
  FLOAT_CAPTURE_ENABLED_KEY,
  KPI_TARGETS_KEY,
  WORKING_HOURS_KEY,
  readDailyLogRetention,
  readFloatCaptureEnabled,
  readKpiTargets,
  readWorkingHours,
  writeDailyLogRetention,
  writeFloatCaptureEnabled,
  writeKpiTargets,
  writeWorkingHours,
} from "./localPrefs";

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

const defaults = { tasks: "3", focusMin: "240", notesProcessed: "5", insights: "1" };

describe("KPI targets", () => {
  it.each([
    ["absent", null, defaults],
    ["unparsable", "{oops", defaults],
    ["not an object", "[1,2]", defaults],
    ["partly stored", '{"tasks":"7","insights":null}', { ...defaults, tasks: "7", insights: "" }],
    ["an emptied field", '{"tasks":"","focusMin":"90","notesProcessed":"2","insights":"4"}', { tasks: "", focusMin: "90", notesProcessed: "2", insights: "4" }],
  ])("%s", (_case, stored, expected) => {
    if (stored !== null) localStorage.setItem(KPI_TARGETS_KEY, stored);
    expect(readKpiTargets()).toEqual(expected);
  });

  it("stores all four as typed", () => {
    writeKpiTargets({ tasks: "", focusMin: "300", notesProcessed: "5", insights: "1" });
    expect(localStorage.getItem(KPI_TARGETS_KEY)).toBe('{"tasks":"","focusMin":"300","notesProcessed":"5","insights":"1"}');
  });
});

describe("working hours", () => {
  it.each([
    ["absent", null, { start: "09:00", end: "18:00" }],
    ["unparsable", "09-18", { start: "09:00", end: "18:00" }],
    ["stored", '{"start":"07:30","end":"16:00"}', { start: "07:30", end: "16:00" }],
    ["one time malformed", '{"start":"7am","end":"16:00"}', { start: "09:00", end: "16:00" }],
  ])("%s", (_case, stored, expected) => {
    if (stored !== null) localStorage.setItem(WORKING_HOURS_KEY, stored);
    expect(readWorkingHours()).toEqual(expected);
  });

  it("stores the pair", () => {
    writeWorkingHours({ start: "08:00", end: "17:30" });
    expect(localStorage.getItem(WORKING_HOURS_KEY)).toBe('{"start":"08:00","end":"17:30"}');
  });
});

describe("daily-log retention and the capture switch", () => {
  it.each([
    [null, 30],
    ["", 30],
    ["0", 30],
    ["x", 30],
    ["-5", 1],
    ["1000", 1000],
    ["7", 7],
  ])("retention stored as %j reads %d", (stored, days) => {
    if (stored !== null) localStorage.setItem(DAILY_LOG_RETENTION_KEY, stored);
    expect(readDailyLogRetention()).toBe(days);
  });

  it.each([
    [null, false],
    ["true", true],
    ["TRUE", false],
    ["1", false],
    ["false", false],
  ])("the switch stored as %j is on: %s", (stored, on) => {
    if (stored !== null) localStorage.setItem(FLOAT_CAPTURE_ENABLED_KEY, stored);
    expect(readFloatCaptureEnabled()).toBe(on);
  });

  it("writes texts", () => {
    writeDailyLogRetention(45);
    writeFloatCaptureEnabled(true);
    expect(localStorage.getItem(DAILY_LOG_RETENTION_KEY)).toBe("45");
    expect(localStorage.getItem(FLOAT_CAPTURE_ENABLED_KEY)).toBe("true");
    writeFloatCaptureEnabled(false);
    expect(localStorage.getItem(FLOAT_CAPTURE_ENABLED_KEY)).toBe("false");
  });
});

describe("with failing local storage", () => {
  it("every reading gives its default and every write is skipped", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(readKpiTargets()).toEqual(defaults);
    expect(readWorkingHours()).toEqual({ start: "09:00", end: "18:00" });
    expect(readDailyLogRetention()).toBe(30);
    expect(readFloatCaptureEnabled()).toBe(false);
    expect(() => {
      writeKpiTargets(defaults);
      writeWorkingHours({ start: "08:00", end: "17:00" });
      writeDailyLogRetention("9");
      writeFloatCaptureEnabled(true);
    }).not.toThrow();
    expect(setItem).toHaveBeenCalledTimes(4);
  });
});
