// The interface's one clock: every reading of the current time goes through here. It is the system clock, except
// in a launch for automated tests that pinned it: then it starts at the pinned instant and runs on from there, so
// weekday- and date-dependent screens are the same on every run. Tests in Vitest move it with fake timers.

import { pinnedClockStart } from "../bridge/channel";

// The pinned clock: the distance from the system clock, and the latest reading (the engine's coarsened system
// clock can step a millisecond back, and a pinned clock must never read before its start).
let pinned: { offsetMs: number; lastMs: number } | null | undefined;

function pinnedClock(): { offsetMs: number; lastMs: number } | null {
  if (pinned === undefined) {
    const start = typeof window === "undefined" ? null : pinnedClockStart();
    pinned = start === null ? null : { offsetMs: start - Date.now(), lastMs: start };
  }
  return pinned;
}

export const clock = {
  /** Milliseconds since 1970 UTC. */
  now(): number {
    const at = pinnedClock();
    if (at === null) return Date.now();
    at.lastMs = Math.max(at.lastMs, Date.now() + at.offsetMs);
    return at.lastMs;
  },
  /** The current instant as a Date. */
  date(): Date {
    return new Date(clock.now());
  },
};
