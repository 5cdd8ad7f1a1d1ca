// @vitest-environment node
import { beforeAll, describe, expect, it } from "vitest";
import { MemoryVault } from "../testing/memoryVault";
import { deleteOldDailyLogs, readDailyLogsForRange, readWeeklyAggregate } from "./dailyLogs";
import { getMondayOfCurrentWeek } from "./dates";
import { TEST_TIME_ZONES, inTimeZone } from "../../testing/timeZone";

beforeAll(() => {
  process.env.TZ = "UTC";
});

const log = (date: string, outcomeMet: string | null, tasks: number) =>
  JSON.stringify({ date, primaryOutcome: "", outcomeMet, top3: [], top3Completed: [], kpi: { tasks, focusMin: 10 }, timeBlocks: [], eod: { moved: `m${date}`, learned: "", improve: "i" } });

describe("daily logs", () => {
  it("purges logs before the cut-off and leaves other files", async () => {
    const vault = new MemoryVault();
    vault.put(".velmora/daily-logs/2025-02-28.json", "{}");
    vault.put(".velmora/daily-logs/2025-03-01.json", "{}");
    vault.put(".velmora/daily-logs/notes.json", "{}");
    vault.put(".velmora/daily-logs/2025-01-01.json.bak", "{}");
    await deleteOldDailyLogs(vault, "/vault", 30, Date.parse("2025-03-31T12:00:00.000Z"));
    expect(vault.list(".velmora/daily-logs")).toEqual([
      ".velmora/daily-logs/2025-01-01.json.bak",
      ".velmora/daily-logs/2025-03-01.json",
      ".velmora/daily-logs/notes.json",
    ]);
  });

  it("a missing folder and failed deletions are ignored", async () => {
    const vault = new MemoryVault();
    await expect(deleteOldDailyLogs(vault, "/vault", 30)).resolves.toBeUndefined();
    vault.put(".velmora/daily-logs/2000-01-01.json", "{}");
    vault.failDeletes.add("/vault/.velmora/daily-logs/2000-01-01.json");
    await expect(deleteOldDailyLogs(vault, "/vault", 30)).resolves.toBeUndefined();
  });

  it("reads a range in date order and aggregates a week", async () => {
    const vault = new MemoryVault();
    vault.put(".velmora/daily-logs/2025-03-12.json", log("2025-03-12", "miss", 1));
    vault.put(".velmora/daily-logs/2025-03-10.json", log("2025-03-10", "hit", 2));
    vault.put(".velmora/daily-logs/2025-03-11.json", "{");
    expect((await readDailyLogsForRange(vault, "/vault", "2025-03-10", 7)).map((l) => l.date)).toEqual(["2025-03-10", "2025-03-12"]);
    expect(await readWeeklyAggregate(vault, "/vault", "2025-03-10")).toEqual({
      weekStart: "2025-03-10",
      kpiTotals: { tasks: 3, focusMin: 20, notesProcessed: 0, insights: 0 },
      outcomeHits: 1,
      outcomePartials: 0,
      outcomeMisses: 1,
      daysLogged: 2,
      eodSummary: [
        { date: "2025-03-10", moved: "m2025-03-10", improve: "i" },
        { date: "2025-03-12", moved: "m2025-03-12", improve: "i" },
      ],
    });
    expect((await readWeeklyAggregate(vault, "/vault", "2024-01-01")).daysLogged).toBe(0);
  });

});

describe("dates in several time zones", () => {
  // Monday of the local week for each instant, per zone (columns in the order of TEST_TIME_ZONES: UTC, Auckland,
  // Tokyo, Berlin, New York, Honolulu). Early and late local hours on both sides of a local midnight.
  const MONDAYS: [instant: string, mondays: string[]][] = [
    ["2026-03-01T23:30:00.000Z", ["2026-02-23", "2026-03-02", "2026-03-02", "2026-03-02", "2026-02-23", "2026-02-23"]],
    ["2026-03-02T00:30:00.000Z", ["2026-03-02", "2026-03-02", "2026-03-02", "2026-03-02", "2026-02-23", "2026-02-23"]],
    ["2026-03-04T12:00:00.000Z", ["2026-03-02", "2026-03-02", "2026-03-02", "2026-03-02", "2026-03-02", "2026-03-02"]],
    ["2026-03-08T10:30:00.000Z", ["2026-03-02", "2026-03-02", "2026-03-02", "2026-03-02", "2026-03-02", "2026-03-02"]],
    ["2026-03-08T11:30:00.000Z", ["2026-03-02", "2026-03-09", "2026-03-02", "2026-03-02", "2026-03-02", "2026-03-02"]],
    ["2026-03-09T09:30:00.000Z", ["2026-03-09", "2026-03-09", "2026-03-09", "2026-03-09", "2026-03-09", "2026-03-02"]],
  ];

  it.each(MONDAYS)("the local Monday of the week of %s", (instant, mondays) => {
    TEST_TIME_ZONES.forEach((zone, i) => {
      const got = inTimeZone(zone, () => getMondayOfCurrentWeek(Date.parse(instant)));
      expect(`${zone} ${got}`).toBe(`${zone} ${mondays[i]}`);
    });
  });

  it("the purge cut-off is today's UTC date less the days to keep in every zone, across a clock change", async () => {
    // 23:30 UTC on the night Berlin moves its clocks forward: one local day back is only 23 hours.
    const now = Date.parse("2025-03-30T23:30:00.000Z");
    for (const zone of TEST_TIME_ZONES) {
      const vault = new MemoryVault();
      for (const date of ["2025-03-28", "2025-03-29", "2025-03-30"]) vault.put(`.velmora/daily-logs/${date}.json`, "{}");
      await inTimeZone(zone, () => deleteOldDailyLogs(vault, "/vault", 1, now));
      expect(`${zone} ${vault.list(".velmora/daily-logs").join(" ")}`).toBe(
        `${zone} .velmora/daily-logs/2025-03-29.json .velmora/daily-logs/2025-03-30.json`,
      );
    }
  });
});
