// @vitest-environment node
import { describe, expect, it } from "vitest";
import { area, project } from "../shell/testing";
import { MAX_NEXT_ACTIONS, areaLabel, kpiAfterTick, priorityOf, progressOf, withNextAction, withSprintTask } from "./projectRules";

const task = (id: string, done: boolean) => ({ id, text: id, done });

describe("project rules", () => {
  it.each([
    [[], { done: 0, total: 0, percent: 0 }],
    [[task("a", true)], { done: 1, total: 1, percent: 100 }],
    [[task("a", true), task("b", false), task("c", false)], { done: 1, total: 3, percent: 33 }],
    [[task("a", true), task("b", true), task("c", false)], { done: 2, total: 3, percent: 67 }],
  ])("progress of %j", (tasks, expected) => {
    expect(progressOf(tasks)).toEqual(expected);
  });

  it("adds trimmed next actions up to ten, and nothing blank", () => {
    const nine = Array.from({ length: 9 }, (_, i) => `a${i}`);
    expect(withNextAction(nine, "  Write intro ")).toEqual([...nine, "Write intro"]);
    const ten = withNextAction(nine, "x")!;
    expect(ten).toHaveLength(MAX_NEXT_ACTIONS);
    expect(withNextAction(ten, "eleventh")).toBeNull();
    expect(withNextAction([], "   ")).toBeNull();
  });

  it("adds open sprint tasks up to five", () => {
    const four = ["a", "b", "c", "d"].map((id) => task(id, false));
    expect(withSprintTask(four, " Ship it ", "id-5")).toEqual([...four, { id: "id-5", text: "Ship it", done: false }]);
    expect(withSprintTask([...four, task("e", true)], "sixth", "id-6")).toBeNull();
    expect(withSprintTask([], " ", "id")).toBeNull();
  });

  it.each([
    [{ tasks: 2, focusMin: 30, notesProcessed: 1, insights: 0 }, true, { tasks: 3, focusMin: 30, notesProcessed: 1, insights: 0 }],
    [{ tasks: 2, focusMin: 30, notesProcessed: 1, insights: 0 }, false, { tasks: 1, focusMin: 30, notesProcessed: 1, insights: 0 }],
    [{ tasks: 0, focusMin: 0, notesProcessed: 0, insights: 0 }, false, { tasks: 0, focusMin: 0, notesProcessed: 0, insights: 0 }],
    [undefined, true, { tasks: 1, focusMin: 0, notesProcessed: 0, insights: 0 }],
  ])("today's counters %j after a tick to done=%s", (kpi, done, expected) => {
    expect(kpiAfterTick(kpi, done)).toEqual(expected);
  });

  it("shows an unknown or missing priority as Medium", () => {
    expect(["urgent", "low", "", undefined, "whenever"].map((v) => priorityOf(v).label)).toEqual(["Urgent", "Low", "Medium", "Medium", "Medium"]);
  });

  it("names the area of a project held by id, and keeps a name as it is", () => {
    const areas = [area("seed-area-001", { name: "Learning" })];
    expect(areaLabel(project("p", "active", { area: "seed-area-001" }), areas)).toBe("Learning");
    expect(areaLabel(project("p", "active", { area: "Writing" }), areas)).toBe("Writing");
    expect(areaLabel(project("p", "active", { area: "" }), areas)).toBe("");
  });
});
