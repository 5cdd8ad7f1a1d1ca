// @vitest-environment node
// The date rules of a project, run in zones that put the local date on either side of the UTC date (UTC+14 and
// UTC−12), one with daylight saving changes, and UTC itself.
import { describe, expect, it, vi } from "vitest";
import { clock } from "../clock/clock";
import { project } from "../shell/testing";
import { DATE_LINE_TIME_ZONES, inTimeZoneForBlock } from "../testing/timeZone";
import { addDaysIso, localDateIso } from "../vault/state/dates";
import {
  acceptsExtension,
  atMaxDeadline,
  canExtend,
  daysBetween,
  deadlineCap,
  pausedDays,
  pausedProject,
  resumedProject,
  shiftedDeadline,
} from "./projectDates";

const p = (fields: Parameters<typeof project>[2]) => project("p", "active", { startDate: "2025-03-03", ...fields });

describe.each(DATE_LINE_TIME_ZONES)("project dates in %s", (zone, offsetMinutes) => {
  inTimeZoneForBlock(zone);

  it.each([
    ["2025-03-03", 56, "2025-04-28"],
    ["2025-03-08", 1, "2025-03-09"],
    ["2025-03-30", 1, "2025-03-31"],
    ["2025-11-01", 2, "2025-11-03"],
    ["2024-02-28", 1, "2024-02-29"],
    ["2025-12-31", 1, "2026-01-01"],
    ["2025-01-01", -1, "2024-12-31"],
  ])("the day %s shifted by %i is %s", (date, days, expected) => {
    expect(addDaysIso(date, days)).toBe(expected);
  });

  it.each([
    ["2025-03-03", "2025-03-13", 10],
    ["2025-03-13", "2025-03-03", -10],
    ["2025-03-03", "2025-03-03", 0],
    ["2025-03-07", "2025-03-13", 6],
    ["2025-10-25", "2025-11-03", 9],
    ["2024-12-31", "2025-01-01", 1],
    ["", "2025-01-01", 0],
    ["soon", "2025-01-01", 0],
  ])("from %s to %s is %i days", (a, b, days) => {
    expect(daysBetween(a, b)).toBe(days);
  });

  it("caps the deadline eight weeks after the start, and offers Extend or max", () => {
    expect(deadlineCap({ startDate: "2025-03-03" })).toBe("2025-04-28");
    expect(deadlineCap({ startDate: "" })).toBeNull();
    const cases: [fields: Parameters<typeof project>[2], extend: boolean, max: boolean][] = [
      [{ deadline: "2025-04-20" }, true, false],
      [{ deadline: "2025-04-28" }, false, true],
      [{ deadline: "2025-05-10" }, false, true],
      [{ deadline: "2025-04-20", status: "paused" }, false, false],
      [{ deadline: "" }, false, false],
      [{ deadline: "2025-04-20", startDate: "" }, false, false],
    ];
    for (const [fields, extend, max] of cases) {
      const it = p(fields);
      expect([canExtend(it), atMaxDeadline(it)], JSON.stringify(fields)).toEqual([extend, max]);
    }
  });

  it("extends only to a later date no later than the cap", () => {
    const it = p({ deadline: "2025-04-20" });
    expect(["2025-04-20", "2025-04-19", "2025-04-21", "2025-04-28", "2025-04-29", ""].map((d) => acceptsExtension(it, d))).toEqual([
      false,
      false,
      true,
      true,
      false,
      false,
    ]);
  });

  it("counts paused days on the local calendar of the clock", () => {
    vi.useFakeTimers();
    try {
      // 23:30 UTC: already the next day east of UTC+0:30, still this day west of it.
      vi.setSystemTime(Date.parse("2025-03-13T23:30:00Z"));
      const today = localDateIso(clock.now());
      expect(today).toBe(offsetMinutes < 0 ? "2025-03-14" : "2025-03-13");
      expect(pausedDays(p({ status: "paused", pausedAt: "2025-03-03" }), today)).toBe(offsetMinutes < 0 ? 11 : 10);
    } finally {
      vi.useRealTimers();
    }
  });

  const TODAY = "2025-03-13";
  it.each([
    ["10 days on hold push the deadline, held at the cap", { deadline: "2025-04-20", pausedAt: "2025-03-03" }, "2025-04-28", 10],
    ["paused and resumed the same day", { deadline: "2025-04-20", pausedAt: TODAY, totalPausedDays: 3 }, "2025-04-20", 3],
    ["a deadline past the cap comes back to it after 0 days", { deadline: "2025-05-10", pausedAt: TODAY }, "2025-04-28", 0],
    ["no deadline stays none", { deadline: "", pausedAt: "2025-03-03" }, "", 10],
    ["no start date: no cap", { deadline: "2025-04-20", pausedAt: "2025-03-03", startDate: "" }, "2025-04-30", 10],
    ["no pause date counts no days", { deadline: "2025-04-20" }, "2025-04-20", 0],
    ["a pause date after today counts no days", { deadline: "2025-04-20", pausedAt: "2025-03-20" }, "2025-04-20", 0],
    ["days across the change to summer time", { startDate: "2025-03-01", deadline: "2025-03-20", pausedAt: "2025-03-07" }, "2025-03-26", 6],
  ])("resume: %s", (_, fields, deadline, total) => {
    const resumed = resumedProject(p({ status: "paused", ...fields }), TODAY);
    expect(resumed.status).toBe("active");
    expect(resumed.deadline).toBe(deadline);
    expect(resumed.totalPausedDays).toBe(total);
    expect("pausedAt" in resumed).toBe(false);
  });

  it("pausing stamps the local date; the banner shows the deadline a resume would give", () => {
    const paused = pausedProject(p({ deadline: "2025-04-20" }), "2025-03-03");
    expect([paused.status, paused.pausedAt]).toEqual(["paused", "2025-03-03"]);
    expect(shiftedDeadline(paused, 10)).toEqual({ deadline: "2025-04-28", capped: true });
    expect(shiftedDeadline(paused, 5)).toEqual({ deadline: "2025-04-25", capped: false });
  });
});
