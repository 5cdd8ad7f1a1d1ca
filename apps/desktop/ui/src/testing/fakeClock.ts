// A fake clock for tests: the timers and `Date` (which the interface's clock reads) move only when a test moves them,
// while promises run as usual.

import { afterEach, beforeEach, vi } from "vitest";
import { settle } from "./render";

/** What the fake clock replaces: the timers and the date, or only the date (timers then run in real time). */
export type FakedClock = "timers" | "date";

const FAKED: Record<FakedClock, Parameters<typeof vi.useFakeTimers>[0]> = {
  timers: { toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] },
  date: { toFake: ["Date"] },
};

/** Starts the fake clock (at `start` when given); `vi.useRealTimers()` ends it. */
export function useFakeClock(start?: number, faked: FakedClock = "timers"): void {
  vi.useFakeTimers(FAKED[faked]);
  if (start !== undefined) vi.setSystemTime(start);
}

/** Runs every test of the block or file on a fake clock that starts at `start`, and on real timers again after it. */
export function fakeClockPerTest(start: number, faked: FakedClock = "timers"): void {
  beforeEach(() => useFakeClock(start, faked));
  afterEach(() => void vi.useRealTimers());
}

/** Moves the fake clock by `ms`, running the timers that fall due, and lets React settle. */
export const advanceTime = (ms: number): Promise<void> => settle(() => void vi.advanceTimersByTime(ms));
