import { describe, expect, it } from "vitest";
import { emptyContent, type PerformanceEntry } from "../vault/state/contentTypes";
import { calendarEntry } from "./testing/fixtures";
import {
  EMPTY_CALENDAR_FORM,
  addToCalendar,
  copySource,
  deleteEntry,
  filterCalendar,
  missingForAdd,
  newCalendarEntry,
  nextWeekEntries,
  publishEntry,
  rowTint,
  thisWeekEntries,
  weekSpan,
  withStream,
  type CalendarFilter,
} from "./calendar";

const entry = calendarEntry;

// 2026-03-04 23:30 UTC: the week runs from 03-04 through 03-10 whatever the local zone.
const NOW = Date.UTC(2026, 2, 4, 23, 30);

describe("which entries a list shows", () => {
  // Stored order with two ties: b1/b2 on the 6th and p1/p2 on the 1st.
  const calendar = [
    entry("b1", "2026-03-06"),
    entry("p1", "2026-03-01"),
    entry("t", "2026-03-04"),
    entry("b2", "2026-03-06"),
    entry("p2", "2026-03-01"),
    entry("f", "2026-03-11"),
    entry("p0", "2026-02-20"),
  ];

  it.each([
    ["upcoming", ["t", "b1", "b2", "f"]],
    ["past", ["p1", "p2", "p0"]],
    ["all", ["p0", "p1", "p2", "t", "b1", "b2", "f"]],
  ] as [CalendarFilter, string[]][])("the %s filter lists %j", (filter, ids) => {
    expect(filterCalendar(calendar, filter, "2026-03-04").map((e) => e.id)).toEqual(ids);
  });

  it("this week runs from today through six days ahead; the review's week ahead starts tomorrow", () => {
    const span = weekSpan(NOW);
    expect(span).toEqual({ today: "2026-03-04", sixDaysAhead: "2026-03-10" });
    const week = [entry("a", "2026-03-10"), entry("b", "2026-03-04"), entry("c", "2026-03-11"), entry("d", "2026-03-03"), entry("e", "2026-03-05")];
    expect(thisWeekEntries(week, span).map((e) => e.id)).toEqual(["b", "e", "a"]);
    expect(nextWeekEntries(week, span).map((e) => e.id)).toEqual(["e", "a"]);
  });

  it("tints published rows, then this week's by stream", () => {
    const span = weekSpan(NOW);
    expect(rowTint(entry("a", "2026-01-01", { status: "published" }), span)).toBe("published");
    expect(rowTint(entry("b", "2026-03-05", { stream: "project" }), span)).toBe("project");
    expect(rowTint(entry("c", "2026-03-10"), span)).toBe("knowledge");
    expect(rowTint(entry("d", "2026-03-11"), span)).toBeNull();
  });
});

describe("adding an entry", () => {
  it.each([
    ["knowledge", "short-form", "Short-form"],
    ["knowledge", "long-form", "Long-form"],
    ["project", "build-log", "Build Log"],
    ["project", "drop", "Drop"],
  ] as const)("a %s %s entry with no format takes %j as its format", (stream, entryType, format) => {
    const made = newCalendarEntry({ ...EMPTY_CALENDAR_FORM, stream, entryType, date: "2026-03-05", hook: "  A hook " }, "id-1");
    expect(made).toEqual({
      id: "id-1",
      date: "2026-03-05",
      channel: "",
      format,
      hook: "A hook",
      status: "idea",
      linkedNotes: [],
      stream,
      entryType,
    });
  });

  it("needs a date and a hook, links a project only on the project stream, and sorts the calendar by date", () => {
    expect(newCalendarEntry({ ...EMPTY_CALENDAR_FORM, date: "2026-03-05", hook: "  " }, "x")).toBeNull();
    expect(newCalendarEntry({ ...EMPTY_CALENDAR_FORM, hook: "Hook" }, "x")).toBeNull();
    const project = withStream({ ...EMPTY_CALENDAR_FORM, date: "2026-03-05", hook: "Log", channel: " X ", format: " thread " }, "project");
    expect(project.entryType).toBe("build-log");
    const made = newCalendarEntry({ ...project, projectId: "p1" }, "x")!;
    expect(made).toMatchObject({ channel: "X", format: "thread", linkedProjectId: "p1", stream: "project" });
    expect(withStream({ ...project, projectId: "p1" }, "knowledge")).toMatchObject({ entryType: "short-form", projectId: "" });
    expect(newCalendarEntry({ ...EMPTY_CALENDAR_FORM, date: "2026-03-05", hook: "K", projectId: "p1" }, "y")).not.toHaveProperty("linkedProjectId");
    const calendar = addToCalendar([entry("a", "2026-03-01"), entry("b", "2026-03-09")], made);
    expect(calendar.map((e) => e.id)).toEqual(["a", "x", "b"]);
  });
});

describe("publishing and deleting", () => {
  const logged: PerformanceEntry = { title: "Old", date: "2026-03-01", platform: "X", opens: 5, clicks: 1, note: "" };

  it("publishing marks the entry and puts a zero performance entry dated today first", () => {
    const content = { ...emptyContent(), calendar: [entry("a", "2026-03-05", { status: "ready", channel: "Newsletter" })], performance: [logged] };
    const published = publishEntry(content, "a", "2026-03-04")!;
    expect(published.calendar[0].status).toBe("published");
    expect(published.performance).toEqual([
      { title: "Hook a", date: "2026-03-04", platform: "Newsletter", opens: 0, clicks: 0, note: "", calendarId: "a" },
      logged,
    ]);
    expect(publishEntry(content, "gone", "2026-03-04")).toBeNull();
  });

  it("deleting an entry takes the performance entries published from it along, and only those", () => {
    const fromA: PerformanceEntry = { ...logged, title: "Hook a", calendarId: "a" };
    const sameTitle: PerformanceEntry = { ...logged, title: "Hook a" };
    const content = { ...emptyContent(), calendar: [entry("a", "2026-03-05"), entry("b", "2026-03-06")], performance: [fromA, sameTitle, logged] };
    expect(deleteEntry(content, "a")).toEqual({
      linked: [fromA],
      calendar: [content.calendar[1]],
      performance: [sameTitle, logged],
    });
  });

  it("copies the draft when the entry has one, even empty, else the hook", () => {
    expect(copySource(entry("a", "2026-03-05", { draft: "Body" }))).toBe("Body");
    expect(copySource(entry("a", "2026-03-05", { draft: "" }))).toBe("");
    expect(copySource(entry("a", "2026-03-05"))).toBe("Hook a");
  });
});

describe("what the add form still needs", () => {
  it.each([
    ["nothing", "", "  ", "Add a date and a hook or title to add this entry."],
    ["a date", "", "A hook", "Add a date to add this entry."],
    ["a hook", "2026-03-05", " ", "Add a hook or title to add this entry."],
    ["nothing more", "2026-03-05", "A hook", null],
  ])("with %s to add, it says so", (_what, date, hook, missing) => {
    expect(missingForAdd({ ...EMPTY_CALENDAR_FORM, date, hook })).toBe(missing);
  });
});
