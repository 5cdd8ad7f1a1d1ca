// @vitest-environment node
import { describe, expect, it } from "vitest";
import { DATE_LINE_TIME_ZONES, inTimeZoneForBlock } from "../../testing/timeZone";
import { olderButtonLabel, logDateLabel, olderEntries, withLogText } from "./datedLogs";

const log = [
  { date: "2025-03-10", body: "ten" },
  { date: "2025-03-05", body: "five" },
];

describe("dated logs", () => {
  it.each([
    ["a blank text for a date without entry saves nothing", "2025-03-12", "  ", null],
    ["a new date is added and the log sorted newest first", "2025-03-07", "seven", [log[0], { date: "2025-03-07", body: "seven" }, log[1]]],
    ["a newer date goes first", "2025-03-12", "twelve", [{ date: "2025-03-12", body: "twelve" }, ...log]],
    ["an existing entry takes the text", "2025-03-05", "FIVE", [log[0], { date: "2025-03-05", body: "FIVE" }]],
    ["clearing an existing entry keeps it, empty", "2025-03-10", "", [{ date: "2025-03-10", body: "" }, log[1]]],
  ])("%s", (_, date, text, expected) => {
    expect(withLogText(log, date, text)).toEqual(expected);
  });

  it("lists entries before today, newest first; an entry dated after today is in neither list", () => {
    const entries = [{ date: "2025-03-14", body: "tomorrow" }, { date: "2025-03-13", body: "today" }, ...log];
    expect(olderEntries(entries, "2025-03-13").map((e) => e.date)).toEqual(["2025-03-10", "2025-03-05"]);
  });

  it.each([
    [2, false, "Show 2 older entries"],
    [1, false, "Show 1 older entry"],
    [1, true, "Hide older entries"],
  ])("with %i more entries (shown: %s) the button reads %j", (hidden, showing, label) => {
    expect(olderButtonLabel(hidden, showing)).toBe(label);
  });

  describe.each(DATE_LINE_TIME_ZONES)("log dates in %s", (zone) => {
    inTimeZoneForBlock(zone);
    it.each([
      ["en-US", ["Mon, Jan 6", "Sun, Mar 9", "Wed, Dec 31"]],
      ["de-DE", ["Mo., 6. Jan.", "So., 9. März", "Mi., 31. Dez."]],
    ])("read a date as that calendar day, in %s as its users write it", (locale, shown) => {
      expect(["2025-01-06", "2025-03-09", "2025-12-31"].map((date) => logDateLabel(date, locale))).toEqual(shown);
    });
  });
});
