// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { fakeClockPerTest } from "../../../testing/fakeClock";
import { MemoryVault } from "../../testing/memoryVault";
import { flush, openStore } from "../../testing/storeHarness";

const T0 = Date.parse("2025-03-14T10:00:00.000Z");

fakeClockPerTest(T0);

const todayFile = (extra: object = {}) =>
  JSON.stringify({ date: "2025-03-14", primaryOutcome: "Ship", top3: [], kpi: { tasks: 0, focusMin: 0, notesProcessed: 0, insights: 0 }, ...extra });

describe("day actions", () => {
  it("write today.json stamped with today's date", async () => {
    const vault = new MemoryVault();
    vault.put(".velmora/today.json", todayFile());
    const { store, vault: v } = await openStore(vault);
    store.actions.updateTop3(["a", "b", "c"]);
    store.actions.lockOutcome("Outcome");
    store.actions.updateTodayKpi({ tasks: 1, focusMin: 2, notesProcessed: 3, insights: 4 });
    await flush();
    expect(JSON.parse(v.text(".velmora/today.json")!)).toEqual({
      date: "2025-03-14",
      primaryOutcome: "Outcome",
      top3: ["a", "b", "c"],
      kpi: { tasks: 1, focusMin: 2, notesProcessed: 3, insights: 4 },
      top3Completed: [false, false, false],
      outcomeLocked: true,
    });
    store.stop();
  });

  it("a day action in the seconds after UTC midnight rolls the day over first", async () => {
    vi.setSystemTime(Date.parse("2025-03-14T23:59:59.000Z"));
    const vault = new MemoryVault();
    vault.put(".velmora/today.json", todayFile({ top3: ["old"], outcomeMet: "partial" }));
    const { store, vault: v } = await openStore(vault);
    vi.setSystemTime(Date.parse("2025-03-15T00:00:01.000Z"));
    store.actions.updateTop3Completed([true]);
    await flush();
    expect(JSON.parse(v.text(".velmora/daily-logs/2025-03-14.json")!)).toMatchObject({ date: "2025-03-14", top3: ["old"] });
    expect(JSON.parse(v.text(".velmora/today.json")!)).toEqual({
      date: "2025-03-15",
      primaryOutcome: "Ship",
      top3: [],
      kpi: { tasks: 0, focusMin: 0, notesProcessed: 0, insights: 0 },
      timeBlocks: [],
      top3Completed: [true],
    });
    store.stop();
  });

  it.each([
    ["all texts blank: no capture", { outcomeMet: "hit", moved: " ", learned: "", improve: "" }, null],
    ["a miss with a note", { outcomeMet: "miss", moved: "x", learned: "y", improve: " " }, ["EOD · MISS · x", "y"]],
  ])("end of day check-in, %s", async (_name, checkIn, captured) => {
    const { store, vault: v } = await openStore();
    store.actions.logEodCheckIn(checkIn);
    await flush();
    const feed = store.getState().vault.feed;
    expect(feed.map((f) => [f.text, f.reaction])).toEqual(captured ? [captured] : []);
    expect(JSON.parse(v.text(".velmora/today.json")!)).toMatchObject({
      outcomeMet: checkIn.outcomeMet,
      eod: { moved: checkIn.moved, learned: checkIn.learned, improve: checkIn.improve },
    });
    store.stop();
  });
});

describe("weekly review and lists", () => {
  it.each([
    ["the first review adds one week", undefined, 1],
    ["20 days after the previous adds two", new Date(T0 - 20 * 86_400_000).toISOString(), 2],
    ["3 days after adds one", new Date(T0 - 3 * 86_400_000).toISOString(), 1],
  ])("%s to every spark", async (_name, completedAt, weeks) => {
    const vault = new MemoryVault();
    vault.put("sparks/s.md", "---\nid: s\nage_weeks: 2\n---\n");
    if (completedAt) vault.put(".velmora/weekly-review.json", JSON.stringify({ available: true, current: {}, completedAt }));
    const { store, vault: v } = await openStore(vault);
    store.actions.completeWeeklyReview("Next");
    await flush();
    expect(store.getState().vault.sparks[0].age_weeks).toBe(2 + weeks);
    expect(v.text("sparks/s.md")).toContain(`age_weeks: ${2 + weeks}`);
    expect(JSON.parse(v.text(".velmora/weekly-review.json")!)).toMatchObject({ completedAt: "2025-03-14T10:00:00.000Z", nextWeekOutcome: "Next" });
    store.stop();
  });

  it("list actions write their files", async () => {
    const { store, vault: v } = await openStore();
    store.actions.updateLearningThemes([{ id: "t", topic: "x", since: "2025-03-14" }]);
    store.actions.updateIdeaIncubator([]);
    store.actions.updateOpenQuestions(["why?"]);
    await flush();
    expect(v.text(".velmora/questions.json")).toBe('[\n  "why?"\n]');
    expect(v.has(".velmora/themes.json") && v.has(".velmora/incubator.json")).toBe(true);
    store.stop();
  });
});
