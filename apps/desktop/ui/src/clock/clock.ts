// The interface's one clock: every reading of the current time goes through here. It is the system clock, except
// in a launch for automated tests that pinned it: then it starts at the pinned instant and runs on from there, so
// weekday- and date-dependent screens are the same on every run. Tests in Vitest move it with fake timers.

import { pinnedClockStart } from "../bridge/channel";

let offsetMs: number | null = null;

function offset(): number {
  if (offsetMs === null) {
    const start = typeof window === "undefined" ? null : pinnedClockStart();
    offsetMs = start === null ? 0 : start - Date.now();
  }
  return offsetMs;
}

export const clock = {
  /** Milliseconds since 1970 UTC. */
  now(): number {
    return Date.now() + offset();
  },
  /** The current instant as a Date. */
  date(): Date {
    return new Date(clock.now());
  },
};
