import { describe, expect, it } from "vitest";
import {
  EMPTY_LOG_FORM,
  newPerformanceEntry,
  newestFirst,
  signalCapture,
  wholeNumber,
  withFlag,
  withMetrics,
} from "./performanceLog";
import { performanceEntry } from "./testing/fixtures";

const entry = performanceEntry;

describe("reading reach and engagement", () => {
  it.each([
    ["3.7", 3],
    ["", 0],
    ["12", 12],
    ["1500", 1500],
    ["-4", 0],
    ["abc", 0],
    ["0.4", 0],
  ])("%j is logged as %i", (text, n) => {
    expect(wholeNumber(text)).toBe(n);
  });
});

describe("the performance log", () => {
  it("logs an entry from the form only with a title and a date", () => {
    expect(newPerformanceEntry({ ...EMPTY_LOG_FORM, date: "2026-03-04", title: "  " })).toBeNull();
    expect(newPerformanceEntry({ ...EMPTY_LOG_FORM, title: "Piece" })).toBeNull();
    expect(
      newPerformanceEntry({ title: " Piece ", date: "2026-03-04", channel: " Substack ", reach: "3.7", engagement: "", notes: " Landed " }),
    ).toEqual({ title: "Piece", date: "2026-03-04", platform: "Substack", opens: 3, clicks: 0, note: "Landed" });
  });

  it("lists the newest date first and keeps the stored order within a date", () => {
    const list = [entry("a", "2026-03-01"), entry("new", "2026-03-04"), entry("b", "2026-03-01"), entry("c", "2026-03-04")];
    expect(newestFirst(list).map((e) => e.title)).toEqual(["new", "c", "a", "b"]);
  });

  it("edits and flags every entry that shares the title and the date, and no other", () => {
    const list = [entry("Twin", "2026-03-02"), entry("Twin", "2026-03-03"), entry("Other", "2026-03-02"), entry("Twin", "2026-03-02", { platform: "Y" })];
    const piece = { title: "Twin", date: "2026-03-02" };
    const edited = withMetrics(list, piece, { reach: "1500.9", engagement: "30", note: "  Strong  " });
    expect(edited.map((e) => [e.opens, e.clicks, e.note])).toEqual([
      [1500, 30, "Strong"],
      [0, 0, ""],
      [0, 0, ""],
      [1500, 30, "Strong"],
    ]);
    expect(withFlag(list, piece).map((e) => e.flaggedAsInsight === true)).toEqual([true, false, false, true]);
  });

  it("carries a signal to the feed with plain numbers and the note as reaction", () => {
    const now = Date.UTC(2026, 2, 4, 9, 15);
    expect(signalCapture(entry("Why Systems Win", "2026-03-02", { opens: 1500, clicks: 30, note: "Hook landed" }), "f1", now)).toEqual({
      id: "f1",
      text: "Audience signal: Why Systems Win got 1500 opens, 30 clicks.",
      reaction: "Hook landed",
      age: 0,
      flagged: false,
      created: "2026-03-04T09:15:00.000Z",
    });
  });
});
