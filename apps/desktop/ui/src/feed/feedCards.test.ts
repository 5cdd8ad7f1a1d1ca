// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { FeedItem } from "../vault/formats/types";
import { ageBadge, captureSymbol, cardTint, currentAge, feedSummary, sortByAge } from "./feedCards";

const NOW = Date.parse("2026-03-02T12:00:00.000Z");
const item = (fields: Partial<FeedItem>): FeedItem => ({ id: "f", text: "", reaction: "", flagged: false, age: 0, ...fields });

describe("feed cards", () => {
  it.each([
    // age, flagged → tint, badge colour, boxed, tooltip
    [0, false, "plain", "muted", false, "Captured 0 hours ago"],
    [1, false, "plain", "muted", false, "Captured 1 hour ago"],
    [23, false, "plain", "muted", false, "Captured 23 hours ago"],
    [24, false, "plain", "amber", false, "Captured 24 hours ago — getting stale"],
    [47, false, "plain", "amber", false, "Captured 47 hours ago — getting stale"],
    [48, false, "stale", "amber", true, "Captured 48 hours ago — overdue for processing"],
    [48, true, "flagged", "coral", true, "Captured 48 hours ago — overdue for processing"],
    [2, true, "flagged", "coral", false, "Captured 2 hours ago"],
  ] as const)("age %i flagged %s", (age, flagged, tint, colour, boxed, tooltip) => {
    expect(cardTint(item({ age, flagged }))).toBe(tint);
    expect(ageBadge(item({ age, flagged }))).toEqual({ text: `${age}h`, colour, boxed, tooltip });
  });

  it.each([
    [{ text: "✦ big idea" }, "✦", "content", "big idea"],
    [{ text: "? why" }, "?", "project", "why"],
    [{ text: '"Quoted" words' }, '"', "knowledge", 'Quoted" words'],
    [{ text: "[ ] call Ann" }, "☐", "muted", "call Ann"],
    [{ text: "plain thought" }, null, null, "plain thought"],
    [{ text: "✦ starts with a star", captureType: "question" }, "?", null, "✦ starts with a star"],
    [{ text: "[ ] x", captureType: "task" }, "☐", null, "[ ] x"],
    [{ text: "odd", captureType: "other" }, null, null, "odd"],
  ] as const)("symbol of %j", (fields, symbol, accent, text) => {
    expect(captureSymbol(item(fields))).toEqual({ symbol, accent, text });
  });

  it("sorts by the age at drawing time, ties in store order, the stored age without a capture time", () => {
    const hoursAgo = (h: number) => new Date(NOW - h * 3_600_000 - 1000).toISOString();
    const feed = [
      item({ id: "a", created: hoursAgo(5), age: 0 }),
      item({ id: "b", age: 9 }),
      item({ id: "c", created: hoursAgo(5), age: 3 }),
      item({ id: "d", created: hoursAgo(1) }),
    ];
    expect(currentAge(feed[0], NOW)).toBe(5);
    expect(sortByAge(feed, "age-desc", NOW).map((f) => f.id)).toEqual(["b", "a", "c", "d"]);
    expect(sortByAge(feed, "age-asc", NOW).map((f) => f.id)).toEqual(["d", "a", "c", "b"]);
    expect(feed.map((f) => f.id)).toEqual(["a", "b", "c", "d"]);
  });

  it.each([
    [[], "Raw thoughts, quotes, questions — process daily"],
    [[false], "1 item"],
    [[false, false], "2 items"],
    [[true, false, true], "3 items · 2 flagged"],
  ])("summary of %j", (flags, text) => {
    expect(feedSummary(flags.map((flagged) => ({ flagged })))).toBe(text);
  });
});
