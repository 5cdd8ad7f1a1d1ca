// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import { MemoryVault } from "../testing/memoryVault";
import { parseTodayWithReset } from "./dayRollover";
import type { DayRecord } from "./stateFiles";

const NOW = Date.parse("2025-03-14T08:00:00.000Z");

const yesterday: DayRecord = {
  date: "2025-03-13",
  primaryOutcome: "Ship it",
  outcomeLocked: true,
  top3: ["a", "b", "c"],
  top3Completed: [true, false, false],
  kpi: { tasks: 2, focusMin: 30, notesProcessed: 1, insights: 1 },
  timeBlocks: [{ time: "09:00–10:00", label: "Deep", type: "deep", done: true }],
  outcomeMet: "partial",
  eod: { moved: "m", learned: "l", improve: "i" },
};

async function settle() {
  for (let i = 0; i < 10; i++) await Promise.resolve();
}

describe("parseTodayWithReset", () => {
  afterEach(() => vi.restoreAllMocks());

  it("returns today's record unchanged and writes nothing", async () => {
    const vault = new MemoryVault();
    const day = { ...yesterday, date: "2025-03-14" };
    expect(parseTodayWithReset(vault, "/vault", day, NOW)).toBe(day);
    await settle();
    expect(vault.log).toEqual([]);
  });

  it("logs yesterday and carries a partial outcome over, unlocked, everything else empty", async () => {
    const vault = new MemoryVault();
    vault.mkdirs("/vault/.velmora");
    const day = parseTodayWithReset(vault, "/vault", yesterday, NOW);
    expect(day).toEqual({ primaryOutcome: "Ship it", top3: [], kpi: { tasks: 0, focusMin: 0, notesProcessed: 0, insights: 0 }, timeBlocks: [] });
    await settle();
    expect(vault.text(".velmora/daily-logs/2025-03-13.json")).toBe(
      JSON.stringify(
        {
          date: "2025-03-13",
          primaryOutcome: "Ship it",
          outcomeMet: "partial",
          top3: ["a", "b", "c"],
          top3Completed: [true, false, false],
          kpi: { tasks: 2, focusMin: 30, notesProcessed: 1, insights: 1 },
          timeBlocks: [{ time: "09:00–10:00", label: "Deep", type: "deep", done: true }],
          eod: { moved: "m", learned: "l", improve: "i" },
        },
        null,
        2,
      ),
    );
    expect(vault.text(".velmora/today.json")).toBe(
      '{\n  "date": "2025-03-14",\n  "primaryOutcome": "Ship it",\n  "top3": [],\n  "kpi": {\n    "tasks": 0,\n    "focusMin": 0,\n' +
        '    "notesProcessed": 0,\n    "insights": 0\n  },\n  "timeBlocks": []\n}',
    );
  });

  it.each<[string, DayRecord | null, string, string[]]>([
    ["a hit outcome does not carry over", { ...yesterday, outcomeMet: "hit" }, "", ["2025-03-13.json"]],
    ["a day after today (clock set back) is logged under its own date", { ...yesterday, date: "2025-03-20" }, "Ship it", ["2025-03-20.json"]],
    ["the empty date of a new vault gives no log", { ...yesterday, date: "" }, "Ship it", []],
    ["a missing today.json gives no log", null, "", []],
    ["a date that is not a plain date is never used as a file name", { ...yesterday, date: "../../x" }, "Ship it", []],
  ])("%s", async (_name, stored, outcome, logs) => {
    const vault = new MemoryVault();
    vault.mkdirs("/vault/.velmora");
    expect(parseTodayWithReset(vault, "/vault", stored, NOW).primaryOutcome).toBe(outcome);
    await settle();
    expect(vault.list(".velmora/daily-logs").map((p) => p.split("/").pop())).toEqual(logs);
    expect(vault.has(".velmora/today.json")).toBe(true);
  });

  it("only logs when the background writes fail", async () => {
    const vault = new MemoryVault();
    vault.mkdirs("/vault/.velmora/daily-logs");
    vault.failWrites.add("/vault/.velmora/today.json");
    vault.failWrites.add("/vault/.velmora/daily-logs/2025-03-13.json");
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    parseTodayWithReset(vault, "/vault", yesterday, NOW);
    await settle();
    expect(error.mock.calls.map((c) => c[0]).sort()).toEqual(["Daily archive failed:", "Day-reset today persist failed:"]);
  });
});
