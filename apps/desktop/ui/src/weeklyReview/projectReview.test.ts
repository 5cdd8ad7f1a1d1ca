// @vitest-environment node
import { describe, expect, it } from "vitest";
import { project } from "../shell/testing";
import type { Project } from "../vault/formats/types";
import { ideaFromSpark, projectWarnings, reactivated, snoozed } from "./projectReview";

const TODAY = "2026-03-07";
const withSprint = (fields: Partial<Project>, sprint: Partial<Project["sprint"]>): Project => {
  const p = project("p", "active", fields);
  return { ...p, sprint: { ...p.sprint, ...sprint } };
};
const task = { id: "t", text: "t", done: false };

describe("project review", () => {
  it.each([
    ["nothing planned and a past deadline", withSprint({ deadline: "2026-03-01" }, { endDate: "2026-03-10" }), ["No next actions", "No sprint tasks", "Deadline passed"]],
    ["tasks but no progress", withSprint({ nextActions: ["a"] }, { tasks: [task], endDate: "2026-03-10" }), ["No tasks completed"]],
    ["progress and actions", withSprint({ nextActions: ["a"], deadline: "2026-03-07" }, { tasks: [task], progress: 50, endDate: "2026-03-10" }), []],
    ["an overdue sprint", withSprint({ nextActions: ["a"] }, { tasks: [task], progress: 20, endDate: "2026-03-06" }), ["Sprint overdue"]],
    ["a reviewed sprint past its end", withSprint({ nextActions: ["a"] }, { tasks: [task], progress: 20, endDate: "2026-03-06", reviewDone: true }), []],
  ])("warnings: %s", (_name, p, chips) => {
    expect(projectWarnings(p, TODAY)).toEqual(chips);
  });

  it("reactivating drops the pause reason and revisit date; snoozing moves the revisit a week past today", () => {
    const paused = { ...project("p", "paused"), pauseReason: "waiting", pauseRevisit: "2026-03-01" };
    const active = reactivated(paused);
    expect(active.status).toBe("active");
    expect("pauseReason" in active || "pauseRevisit" in active).toBe(false);
    expect(snoozed(paused, Date.parse("2026-03-07T23:30:00.000Z")).pauseRevisit).toBe("2026-03-14");
    expect(snoozed(paused, Date.parse("2026-03-07T00:30:00.000Z")).pauseRevisit).toBe("2026-03-14");
  });

  it("a promoted spark becomes a raw idea seed with its title", () => {
    expect(ideaFromSpark({ id: "s", title: "Tiny habits" }, "new", Date.parse("2026-03-07T12:00:00.000Z"))).toEqual({
      id: "new",
      title: "Tiny habits",
      type: "idea",
      body: "",
      context: "Promoted from spark: Tiny habits",
      pipelineStage: "idea_seed",
      formatTarget: "none",
      sourceConnections: [],
      possibleOutputs: [],
      created: "2026-03-07",
      status: "raw",
      tags: [],
    });
  });
});
