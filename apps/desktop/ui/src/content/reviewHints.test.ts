import { describe, expect, it } from "vitest";
import { insight } from "../shell/testing";
import type { Insight, Spark } from "../vault/formats/types";
import type { CalendarEntry, PerformanceEntry } from "../vault/state/contentTypes";
import { performanceEntry } from "./testing/fixtures";
import { calendarAhead, flaggedHint, loggedHint, recentEntries, sparkHintCounts, sparkHints, topPerformers } from "./reviewHints";

const NOW = Date.UTC(2026, 2, 4, 12);
const perf = performanceEntry;
const links = (n: number) => Array.from({ length: n }, (_, i) => ({ id: `l${i}`, reason: "", direction: "lateral" }));

describe("the performance items of the review", () => {
  it("takes the entries from seven days ago through today", () => {
    const list = [perf("old", "2026-02-24"), perf("edge", "2026-02-25"), perf("today", "2026-03-04"), perf("future", "2026-03-05")];
    expect(recentEntries(list, NOW).map((p) => p.title)).toEqual(["edge", "today"]);
  });

  it.each([
    [[], { kind: "none" }],
    [[perf("a", "d", { opens: 3 }), perf("b", "d", { clicks: 1 }), perf("c", "d", { note: "n" })], { kind: "complete" }],
    [[perf("a", "d", { opens: 3 }), perf("bare", "d")], { kind: "missing", entries: [perf("bare", "d")] }],
  ] as [PerformanceEntry[], unknown][])("logged help for %j", (recent, hint) => {
    expect(loggedHint(recent)).toEqual(hint);
  });

  it("names the top three by opens, ties in list order, and those not yet flagged", () => {
    const list = [perf("a", "d", { opens: 10 }), perf("b", "d", { opens: 50 }), perf("c", "d", { opens: 10 }), perf("e", "d", { opens: 10 }), perf("f", "d", { opens: 1 })];
    expect(topPerformers(list).map((p) => p.title)).toEqual(["b", "a", "c"]);
    const flagged = list.map((p) => (p.title === "b" ? { ...p, flaggedAsInsight: true } : p));
    expect(flaggedHint(flagged)).toEqual({ kind: "unflagged", entries: [list[0], list[2]] });
    expect(flaggedHint(list.map((p) => ({ ...p, flaggedAsInsight: true })))).toEqual({ kind: "all-flagged" });
    expect(flaggedHint([])).toEqual({ kind: "none" });
  });
});

describe("the calendar item of the review", () => {
  it("lists the entries after today through six days ahead in date order", () => {
    const cal = ["2026-03-04", "2026-03-11", "2026-03-10", "2026-03-05"].map((date, i) => ({ id: `e${i}`, date }) as CalendarEntry);
    expect(calendarAhead(cal, NOW).map((e) => e.date)).toEqual(["2026-03-05", "2026-03-10"]);
  });
});

describe("the sparks item of the review", () => {
  const insights: Insight[] = [
    insight("rich", { links: links(3) }),
    insight("thin", { links: links(2) }),
    insight("linked-free", { status: "linked", links: links(1) }),
    insight("raw-free", { status: "raw" }),
  ];

  it("finds sparks to prune and to promote and linked insights to spark", () => {
    const sparks: Spark[] = [
      { id: "old", title: "Old", created: "2026-02-04" }, // 4 weeks
      { id: "young", title: "Young", created: "2026-02-05" },
      { id: "stored", title: "Stored", age_weeks: 5 },
      { id: "promo", title: "Promo", created: "2026-03-01", sourceInsight: "rich" },
      { id: "weak", title: "Weak", created: "2026-03-01", sourceInsight: "thin" },
      { id: "gone", title: "Gone", created: "2026-03-01", sourceInsight: "missing" },
    ];
    const hints = sparkHints(sparks, [...insights, insight("unnamed", { status: "linked" })], NOW);
    expect(hints.toPrune.map((r) => [r.item.id, r.figure])).toEqual([
      ["old", 4],
      ["stored", 5],
    ]);
    expect(hints.toPromote.map((r) => [r.item.id, r.figure])).toEqual([["promo", 3]]);
    // "rich" and "thin" are linked but sparks name them; the raw insight does not count.
    expect(hints.toSpark.map((r) => [r.item.id, r.figure])).toEqual([
      ["linked-free", 1],
      ["unnamed", 0],
    ]);
    expect(sparkHintCounts(hints)).toBe("2 to prune · 1 to promote · 2 to spark");
  });

  it("drops the counts that are zero", () => {
    expect(sparkHintCounts({ toPrune: [], toPromote: [], toSpark: [] })).toBe("");
    expect(sparkHintCounts(sparkHints([], [insight("x", { status: "linked" })], NOW))).toBe("1 to spark");
  });
});
