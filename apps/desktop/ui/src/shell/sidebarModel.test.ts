import { describe, expect, it } from "vitest";
import { recentInsights, weeklyReviewDue } from "./sidebarModel";
import { insight } from "./testing";

const DAY = 86_400_000;
// A Saturday and a Wednesday at local noon.
const saturday = new Date(2026, 0, 10, 12).getTime();
const wednesday = new Date(2026, 0, 7, 12).getTime();

describe("sidebar facts", () => {
  it.each([
    ["Saturday, never completed", saturday, undefined, true],
    ["Saturday, six days ago", saturday, new Date(saturday - 6 * DAY).toISOString(), false],
    ["Saturday, seven days ago", saturday, new Date(saturday - 7 * DAY).toISOString(), true],
    ["Sunday, seven days ago", saturday + DAY, new Date(saturday - 6 * DAY).toISOString(), true],
    ["Wednesday, never completed", wednesday, undefined, false],
    ["Wednesday, a month ago", wednesday, new Date(wednesday - 30 * DAY).toISOString(), false],
  ])("weekly review due: %s", (_name, now, completedAt, due) => {
    expect(weeklyReviewDue(completedAt, now)).toBe(due);
  });

  it("lists at most five recent insights, latest first", () => {
    const list = ["2026-01-03", "2026-01-07", "2026-01-01", "2026-01-05", "2026-01-02", "2026-01-09"].map((updated, i) =>
      insight(`n${i}`, { updated }),
    );
    expect(recentInsights(list).map((n) => n.updated)).toEqual(["2026-01-09", "2026-01-07", "2026-01-05", "2026-01-03", "2026-01-02"]);
  });
});
