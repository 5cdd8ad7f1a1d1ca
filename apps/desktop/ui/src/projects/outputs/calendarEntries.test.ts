// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { CalendarEntry } from "../../vault/state/contentTypes";
import { calendarChannels, calendarEntryFor, calendarFollowingReady } from "./calendarEntries";

const entry = (id: string, fields: Partial<CalendarEntry>): CalendarEntry => ({
  ...calendarEntryFor({ kind: "build-log", title: "Launch notes", projectId: "p1" }, { date: "2025-03-10", channel: "Newsletter" }, id),
  ...fields,
});

describe("calendar entries of project outputs", () => {
  it("announces a drop on the calendar as a project idea", () => {
    expect(calendarEntryFor({ kind: "drop", title: "Kit", projectId: "p1" }, { date: "", channel: "" }, "c1")).toEqual({
      id: "c1",
      date: "",
      channel: "",
      format: "Drop",
      hook: "Kit",
      status: "idea",
      linkedNotes: [],
      stream: "project",
      entryType: "drop",
      linkedProjectId: "p1",
    });
  });

  it("moves only the entries of this project, kind and title with the ready mark", () => {
    const calendar = [
      entry("same", {}),
      entry("other-project", { linkedProjectId: "p2" }),
      entry("drop", { entryType: "drop" }),
      entry("renamed", { hook: "Launch notes v2" }),
    ];
    const output = { kind: "build-log" as const, title: "Launch notes", projectId: "p1" };
    expect(calendarFollowingReady(calendar, output, true)!.map((e) => e.status)).toEqual(["ready", "idea", "idea", "idea"]);
    expect(calendarFollowingReady(calendar, output, false)![0].status).toBe("drafting");
    expect(calendarFollowingReady(calendar, { ...output, title: "Nothing" }, true)).toBeNull();
  });

  it("suggests each channel once", () => {
    expect(calendarChannels([entry("a", {}), entry("b", { channel: "" }), entry("c", { channel: "X" }), entry("d", {})])).toEqual(["Newsletter", "X"]);
  });
});
