// @vitest-environment node
import { describe, expect, it } from "vitest";
import { project } from "../../shell/testing";
import { closedProject, insightCapture, insightLines } from "./projectClosure";

describe("project closure", () => {
  it("ends the build log with the final entry's first 80 characters and adds the named drops", () => {
    const final = `${"x".repeat(80)}${"y".repeat(120)}`;
    const before = project("p", "active", {
      buildLog: [{ date: "2025-03-01", title: "Earlier", structure: "lesson", ready: true }],
      drops: [{ id: "d0", date: "2025-03-02", title: "Old", template: "checklist", version: "2.0", ready: true }],
    });
    let n = 0;
    const closed = closedProject(before, { notes: "  it shipped ", finalEntry: `  ${final} `, newDrops: ["  Launch checklist ", "   "] }, "2025-04-01", () => `d${++n}`);
    expect(closed.status).toBe("completed");
    expect(closed.closureNotes).toBe("it shipped");
    expect(closed.closedAt).toBe("2025-04-01");
    expect(closed.buildLog).toEqual([...before.buildLog, { date: "2025-04-01", title: "x".repeat(80), ready: false }]);
    expect(closed.drops).toEqual([
      ...(before.drops as unknown[]),
      { id: "d1", date: "2025-04-01", title: "Launch checklist", template: "other", version: "1.0", ready: false },
    ]);
  });

  it("adds no build-log entry for a blank final text and starts drops when the project had none", () => {
    const closed = closedProject(project("p", "paused"), { notes: "", finalEntry: "  \n ", newDrops: [""] }, "2025-04-01", () => "id");
    expect(closed.buildLog).toEqual([]);
    expect(closed.drops).toEqual([]);
  });

  it("turns each non-blank line of the insights into a capture", () => {
    expect(insightLines(" first \n\n  \nsecond\n")).toEqual(["first", "second"]);
    expect(insightCapture("first", "Site", "2025-04-01T10:00:00.000Z", "f1")).toEqual({
      id: "f1",
      text: "✦ first",
      reaction: "From project: Site",
      age: 0,
      flagged: false,
      created: "2025-04-01T10:00:00.000Z",
    });
  });
});
