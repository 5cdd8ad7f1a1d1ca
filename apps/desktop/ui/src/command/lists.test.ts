// @vitest-environment node
import { describe, expect, it } from "vitest";
import { insight, project } from "../shell/testing";
import { focusProjects, incubatorNeedsAction, newIncubatorIdea, newLearningTheme, oneActionAway, recentWeekInsights } from "./lists";

const NOW = Date.parse("2026-03-07T12:00:00.000Z");

describe("command center lists", () => {
  it("recent insights: the latest three updated in the last seven UTC days, else the latest three of all", () => {
    const recent = [
      insight("a", { updated: "2026-02-28" }),
      insight("b", { updated: "2026-03-06" }),
      insight("c", { updated: "2026-03-01" }),
      insight("d", { updated: "2026-02-27" }),
    ];
    expect(recentWeekInsights(recent, NOW).map((i) => i.id)).toEqual(["b", "c", "a"]);
    const old = [insight("x", { updated: "2025-01-01" }), insight("y", { updated: "2025-06-01" })];
    expect(recentWeekInsights(old, NOW).map((i) => i.id)).toEqual(["y", "x"]);
    expect(recentWeekInsights([], NOW)).toEqual([]);
  });

  it.each([
    ["2026-02-04", true],
    ["2026-02-05", false],
    ["", false],
  ])("an incubator idea last touched %j needs action: %s", (lastTouched, badge) => {
    expect(incubatorNeedsAction({ id: "i", text: "t", lastTouched }, NOW)).toBe(badge);
  });

  it("one action away: raw insights without links and with a possible use, the first three", () => {
    const insights = [
      insight("a", { status: "raw", possibleUse: "post" }),
      insight("b", { status: "raw", possibleUse: "  " }),
      insight("c", { status: "linked", possibleUse: "post" }),
      insight("d", { status: "raw", possibleUse: "talk", links: [{ id: "a", reason: "", direction: "lateral" }] }),
      insight("e", { status: "raw", possibleUse: "x" }),
      insight("f", { status: "raw", possibleUse: "y" }),
      insight("g", { status: "raw", possibleUse: "z" }),
    ];
    expect(oneActionAway(insights).map((i) => i.id)).toEqual(["a", "e", "f"]);
  });

  it("urgent then high-priority active projects, otherwise in store order", () => {
    const projects = [
      project("h1", "active", { priority: "high" }),
      project("m", "active", { priority: "medium" }),
      project("u1", "active", { priority: "urgent" }),
      project("h2", "active", { priority: "high" }),
      project("u2", "paused", { priority: "urgent" }),
      project("u3", "active", { priority: "urgent" }),
    ];
    expect(focusProjects(projects).map((p) => p.id)).toEqual(["u1", "u3", "h1", "h2"]);
  });

  it("new list entries carry a trimmed text and today's UTC date", () => {
    expect(newLearningTheme("t", "  Rust  ", NOW)).toEqual({ id: "t", topic: "Rust", since: "2026-03-07" });
    expect(newIncubatorIdea("i", " Podcast ", NOW)).toEqual({ id: "i", text: "Podcast", lastTouched: "2026-03-07" });
  });
});
