// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Project } from "../formats/types";
import { deriveProjectHealth } from "./projectHealth";

const NOW = Date.parse("2025-03-20T15:00:00.000Z");
const TODAY = "2025-03-20";
const project = (over: Record<string, unknown>) =>
  ({ id: "p", status: "active", sprint: { endDate: "2025-03-25", reviewDone: false }, buildLog: [], startDate: "2025-03-19", ...over }) as unknown as Project;

describe("deriveProjectHealth", () => {
  it.each<[string, Record<string, unknown>, string]>([
    ["last build-log entry 15 days ago", { buildLog: [{ date: "2025-03-01" }, { date: "2025-03-05" }] }, "red"],
    ["8 days ago", { buildLog: [{ date: "2025-03-12" }] }, "amber"],
    ["7 days ago", { buildLog: [{ date: "2025-03-13" }] }, "green"],
    ["a sprint that ended yesterday without review", { sprint: { endDate: "2025-03-19", reviewDone: false } }, "amber"],
    ["a reviewed sprint that ended yesterday", { sprint: { endDate: "2025-03-19", reviewDone: true } }, "green"],
    ["a sprint that ended 8 days ago", { sprint: { endDate: "2025-03-12" } }, "red"],
    ["no build log and no start date: active today", { startDate: undefined }, "green"],
    ["a hand-edited project without sprint and build log", { sprint: undefined, buildLog: undefined }, "green"],
    ["idle since its start date", { startDate: "2025-03-04" }, "red"],
  ])("%s is %s", (_name, over, health) => {
    expect(deriveProjectHealth(project(over), TODAY, NOW)).toBe(health);
  });
});
