// @vitest-environment node
import { describe, expect, it } from "vitest";
import { project } from "../../shell/testing";
import { nextSprintTitle, reviewedProject } from "./sprintReview";

describe("sprint review", () => {
  it.each([
    ["Sprint W1", "Sprint W2"],
    ["Sprint W12", "Sprint W13"],
    ["Launch W3 and W7", "Sprint W4"],
    ["Week 1 — Learn the workflow", "Next Sprint"],
    ["sprint w4", "Next Sprint"],
    ["", "Next Sprint"],
  ])("%j is followed by %j", (title, next) => {
    expect(nextSprintTitle(title)).toBe(next);
  });

  it("completes done and marked tasks, carries the rest under their ids, and opens a week from today", () => {
    const before = project("p", "active", {
      completedSprints: [{ title: "Sprint W0" } as never],
      sprint: {
        title: "Sprint W1",
        outcome: "Ship the draft",
        progress: 33,
        tasks: [
          { id: "a", text: "A", done: true },
          { id: "b", text: "B", done: false },
          { id: "c", text: "C", done: false },
        ],
        drops: ["scope"],
        reviewDone: false,
        weeklyPlan: "Mon: write",
        startDate: "2025-03-03",
        endDate: "2025-03-10",
        status: "active",
      },
    });
    const after = reviewedProject(
      before,
      { rating: "partial", marked: new Set(["b"]), friction: "  meetings ", lessons: " smaller scope ", nextOutcome: " Publish it" },
      "2025-03-10",
      () => "new-sprint",
    );
    expect(after.completedSprints).toEqual([
      { title: "Sprint W0" },
      {
        ...before.sprint,
        reviewDone: true,
        status: "completed",
        outcomeRating: "partial",
        tasks: [
          { id: "a", text: "A", done: true },
          { id: "b", text: "B", done: true },
          { id: "c", text: "C", done: false },
        ],
        weeklyReview: { shipped: "", blocked: "meetings", changes: "smaller scope" },
      },
    ]);
    expect(after.sprint).toEqual({
      id: "new-sprint",
      title: "Sprint W2",
      outcome: " Publish it",
      progress: 0,
      tasks: [{ id: "c", text: "C", done: false }],
      drops: [],
      reviewDone: false,
      weeklyPlan: "",
      startDate: "2025-03-10",
      endDate: "2025-03-17",
      status: "active",
    });
  });
});
