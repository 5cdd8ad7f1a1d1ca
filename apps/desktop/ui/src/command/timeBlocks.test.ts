// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { TimeBlock } from "../vault/state/stateFiles";
import { blockTime, deepBlockMinutes, toggleBlock } from "./timeBlocks";

describe("time blocks", () => {
  it.each([
    ["09:00–10:30", 90],
    ["9:00-10:30", 90],
    ["09:00 – 09:45", 45],
    ["22:00–01:00", 0],
    ["09:00", 90],
    ["", 90],
    ["from 13:15–14:00 then 15:00–18:00", 45],
  ])("a deep block of %j counts %i minutes", (time, minutes) => {
    expect(deepBlockMinutes(time)).toBe(minutes);
  });

  it.each([
    ["09:00", "10:30", "09:00–10:30"],
    ["09:00", "", "09:00"],
    ["", "10:30", "10:30"],
    ["", "", ""],
  ])("start %j and end %j give %j", (start, end, time) => {
    expect(blockTime(start, end)).toBe(time);
  });

  const blocks: TimeBlock[] = [
    { time: "09:00–10:30", label: "Write", type: "deep", done: false },
    { time: "11:00", label: "Mail", type: "admin", done: false },
  ];
  const kpi = { tasks: 2, focusMin: 30, notesProcessed: 0, insights: 0 };

  it("ticking a deep block adds its minutes to the focus minutes; unticking takes them away, never below 0", () => {
    const done = toggleBlock(blocks, 0, kpi);
    expect(done.timeBlocks[0].done).toBe(true);
    expect(done.kpi).toEqual({ ...kpi, focusMin: 120 });
    const undone = toggleBlock(done.timeBlocks, 0, { ...kpi, focusMin: 20 });
    expect(undone.timeBlocks[0].done).toBe(false);
    expect(undone.kpi).toEqual({ ...kpi, focusMin: 0 });
  });

  it("other blocks only flip", () => {
    const done = toggleBlock(blocks, 1, kpi);
    expect(done).toEqual({ timeBlocks: [blocks[0], { ...blocks[1], done: true }] });
  });
});
