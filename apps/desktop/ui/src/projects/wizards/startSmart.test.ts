// @vitest-environment node
import { describe, expect, it } from "vitest";
import { EMPTY_ANSWERS, autoTitle, earliestDeadline, newProjectFields, proofStatus, stepComplete, weeksLine, weeksUntil } from "./startSmart";

const NOW = Date.parse("2025-03-03T10:00:00Z");

describe("start wizard", () => {
  it.each([
    ["", false, "0/20 characters minimum", false],
    ["   ", false, "0/20 characters minimum", false],
    [`${"a".repeat(19)}   `, false, "19/20 characters minimum", true],
    [`  ${"a".repeat(20)}  `, true, "✓ Specific enough to proceed", false],
  ])("the proof %j: complete %s, %j", (proof, ok, text, short) => {
    expect(proofStatus(proof)).toEqual({ ok, text, short });
    expect(stepComplete(1, { ...EMPTY_ANSWERS, proof })).toBe(ok);
  });

  it("titles the project with the proof's first 60 characters", () => {
    expect(autoTitle("x".repeat(100))).toBe("x".repeat(60));
    expect(autoTitle("A short proof")).toBe("A short proof");
  });

  it.each([
    ["2025-05-05", 9, "That’s 9 weeks from today."],
    ["2025-04-28", 8, "That’s 8 weeks from today."],
    ["2025-03-10", 1, "That’s 1 week from today."],
    ["2025-03-01", 0, "That’s 0 weeks from today."],
  ])("a deadline on %s is %i weeks away", (deadline, weeks, line) => {
    expect(weeksUntil(deadline, NOW)).toBe(weeks);
    expect(weeksLine(weeks)).toBe(line);
  });

  it("offers deadlines from a week after today (UTC)", () => {
    expect(earliestDeadline(NOW)).toBe("2025-03-10");
    expect(earliestDeadline(Date.parse("2025-03-03T23:59:00Z"))).toBe("2025-03-10");
  });

  it("needs an answer on every step but the warning does not block", () => {
    expect([0, 1, 2, 3].map((step) => stepComplete(step, EMPTY_ANSWERS))).toEqual([false, false, false, false]);
    const answers = { meaningful: "notsure" as const, proof: "p".repeat(20), deadline: "2025-06-30", area: " ", title: "" };
    expect([0, 1, 2, 3].map((step) => stepComplete(step, answers))).toEqual([true, true, true, false]);
  });

  it("hands the store the answers, the proof as title when none was typed, and the warning when not sure", () => {
    const proof = "A published 10-post content series with URLs, all of them live and linked";
    expect(newProjectFields({ meaningful: "notsure", proof, deadline: "2025-04-20", area: "Uncategorized", title: "" })).toEqual({
      proof,
      area: "Uncategorized",
      deadline: "2025-04-20",
      title: proof.slice(0, 60),
      startSmartWarning: "meaningful",
    });
    expect(newProjectFields({ meaningful: "yes", proof, deadline: "", area: "Writing", title: "Series" })).toEqual({
      proof,
      area: "Writing",
      deadline: "",
      title: "Series",
    });
  });
});
