import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CONTENT_REVIEW_KEY } from "../prefs/localPrefs";
import {
  ALMOST_DONE,
  MISSED_REVIEW,
  readContentReview,
  reviewBanner,
  reviewStateFor,
  toggleCheck,
  writeContentReview,
  type ContentReviewState,
} from "./reviewState";

// Local noon of a day in March 2026 (2 March is a Monday), so the local weekday is that day's in any zone.
const localNoon = (day: number) => new Date(2026, 2, day, 12).getTime();

describe("the weekly content review state", () => {
  it.each([
    ["absent", null, { weekKey: "2026-03-02", checks: {} }],
    ["unreadable", "{not json", { weekKey: "2026-03-02", checks: {} }],
    ["not an object", "[1,2]", { weekKey: "2026-03-02", checks: {} }],
    [
      "this week's",
      JSON.stringify({ weekKey: "2026-03-02", checks: { logged: true, pruned: false, bogus: true }, lastCompletedWeek: "2026-02-23" }),
      { weekKey: "2026-03-02", checks: { logged: true }, lastCompletedWeek: "2026-02-23" },
    ],
    [
      "last week's",
      JSON.stringify({ weekKey: "2026-02-23", checks: { logged: true, flagged: true }, lastCompletedWeek: "2026-02-23" }),
      { weekKey: "2026-03-02", checks: {}, lastCompletedWeek: "2026-02-23" },
    ],
  ])("a %s stored state gives %j", (_what, raw, state) => {
    expect(reviewStateFor(raw, "2026-03-02")).toEqual(state);
  });

  it("marks the week completed when the fourth item is ticked and keeps it when one is unticked", () => {
    let state: ContentReviewState = { weekKey: "2026-03-02", checks: {}, lastCompletedWeek: "2026-02-16" };
    for (const check of ["logged", "flagged", "calendar"] as const) state = toggleCheck(state, check);
    expect(state.lastCompletedWeek).toBe("2026-02-16");
    state = toggleCheck(state, "pruned");
    expect(state.lastCompletedWeek).toBe("2026-03-02");
    state = toggleCheck(state, "logged");
    expect(state).toEqual({ weekKey: "2026-03-02", checks: { logged: false, flagged: true, calendar: true, pruned: true }, lastCompletedWeek: "2026-03-02" });
  });

  it.each([
    // day of March 2026, state, banner
    [4, { checks: {}, lastCompletedWeek: "2026-02-23" }, null], // one Monday back
    [4, { checks: {}, lastCompletedWeek: "2026-02-16" }, MISSED_REVIEW], // two Mondays back
    [5, { checks: { logged: true }, lastCompletedWeek: "2026-02-16" }, MISSED_REVIEW],
    [2, { checks: {} }, null], // Monday
    [4, { checks: {} }, null], // Wednesday
    [5, { checks: {} }, ALMOST_DONE], // Thursday
    [7, { checks: {} }, ALMOST_DONE], // Saturday
    [8, { checks: {} }, null], // Sunday
    [6, { checks: { calendar: true } }, null],
    [6, { checks: {}, lastCompletedWeek: "2026-02-23" }, ALMOST_DONE],
  ])("on %i March with %j the banner is %j", (day, partial, banner) => {
    const state = { weekKey: "2026-03-02", ...partial } as ContentReviewState;
    expect(reviewBanner(state, localNoon(day))).toBe(banner);
  });
});

describe("the stored review", () => {
  beforeEach(() => {
    localStorage.clear();
    vi.useFakeTimers();
  });
  afterEach(() => vi.useRealTimers());

  it("rolls over on the first display in a new week, keeping only lastCompletedWeek", () => {
    vi.setSystemTime(localNoon(6)); // Friday of the week of 2 March
    writeContentReview({ weekKey: "2026-03-02", checks: { logged: true, flagged: true, calendar: true, pruned: true }, lastCompletedWeek: "2026-03-02" });
    expect(readContentReview().checks).toEqual({ logged: true, flagged: true, calendar: true, pruned: true });
    vi.setSystemTime(localNoon(8)); // Sunday still belongs to that week
    expect(readContentReview().weekKey).toBe("2026-03-02");
    vi.setSystemTime(localNoon(9)); // Monday
    expect(readContentReview()).toEqual({ weekKey: "2026-03-09", checks: {}, lastCompletedWeek: "2026-03-02" });
    expect(JSON.parse(localStorage.getItem(CONTENT_REVIEW_KEY)!).weekKey).toBe("2026-03-02");
  });
});
