// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import { inTimeZoneForBlock } from "../testing/timeZone";
import { shownDate, userLocale } from "./shownDate";

describe("a stored date as the user reads it", () => {
  inTimeZoneForBlock("America/Los_Angeles");
  it.each([
    ["a calendar day, the same day in every zone", "2025-03-13", "en-US", "Mar 13, 2025"],
    ["a calendar day in another locale", "2025-03-13", "en-GB", "13 Mar 2025"],
    ["a starter note's time stamp, as the local day", "2025-03-13T10:00:00.000Z", "en-US", "Mar 13, 2025"],
    ["a time stamp early in the UTC day: the day before here", "2025-03-13T03:00:00.000Z", "en-US", "Mar 12, 2025"],
    ["a day that is not on the calendar, as written", "2026-02-30", "en-US", "2026-02-30"],
    ["text typed by hand, as written", "next week", "en-US", "next week"],
    ["no date", undefined, "en-US", ""],
  ])("%s", (_what, stored, locale, shown) => {
    expect(shownDate(stored, locale)).toBe(shown);
  });
});

describe("a day in the form a place asks for", () => {
  inTimeZoneForBlock("America/Los_Angeles");
  const evening = new Date(Date.parse("2026-03-08T03:00:00.000Z"));
  it.each([
    ["with its weekday", "2026-03-07", "weekday", "en-US", "Saturday, March 7"],
    ["with its weekday", "2026-03-07", "weekday", "de-DE", "Samstag, 7. März"],
    ["with a short weekday", "2026-03-07", "short weekday", "en-US", "Sat, Mar 7"],
    ["with a short weekday", "2026-03-07", "short weekday", "de-DE", "Sa., 7. März"],
    ["with its year", "2026-12-22", "day", "de-DE", "22. Dez. 2026"],
    ["an instant as its local day", evening, "weekday", "en-US", "Saturday, March 7"],
    ["an instant as its local day", evening, "day", "de-DE", "7. März 2026"],
  ] as const)("%s (%s, %s in %s)", (_what, stored, form, locale, shown) => {
    expect(shownDate(stored, locale, form)).toBe(shown);
  });
});

describe("the user's locale", () => {
  afterEach(() => vi.unstubAllGlobals());
  it.each([
    ["a locale the date rules know", "de-DE", "de-DE"],
    // A system set to the "C" locale: the engine's own default writes the days.
    ["the C locale, which is no language tag", "C", undefined],
    ["nothing reported", "", undefined],
  ])("is taken from what the page reports: %s", (_what, reported, locale) => {
    vi.stubGlobal("navigator", { language: reported });
    expect(userLocale()).toBe(locale);
    expect(() => shownDate("2026-03-07")).not.toThrow();
  });
});
