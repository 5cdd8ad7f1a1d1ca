import { describe, expect, it } from "vitest";
import { weeklyReviewDue } from "./weeklyReviewDue";

const DAY = 86_400_000;
// A Saturday and a Wednesday at local noon.
const saturday = new Date(2026, 0, 10, 12).getTime();
const wednesday = new Date(2026, 0, 7, 12).getTime();

describe("when the weekly review is due", () => {
  it.each([
    ["Saturday, never completed", saturday, undefined, true],
    ["Saturday, six days ago", saturday, new Date(saturday - 6 * DAY).toISOString(), false],
    ["Saturday, seven days ago", saturday, new Date(saturday - 7 * DAY).toISOString(), true],
    ["Sunday, seven days ago", saturday + DAY, new Date(saturday - 6 * DAY).toISOString(), true],
    ["Wednesday, never completed", wednesday, undefined, false],
    ["Wednesday, a month ago", wednesday, new Date(wednesday - 30 * DAY).toISOString(), false],
  ])("%s", (_name, now, completedAt, due) => {
    expect(weeklyReviewDue(completedAt, now)).toBe(due);
  });
});
