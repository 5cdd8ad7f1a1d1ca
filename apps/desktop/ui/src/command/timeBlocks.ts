// Time blocks of the day: their time text, the deep-work minutes they count, and ticking one off.

import type { Kpi, TimeBlock } from "../vault/state/stateFiles";

export const BLOCK_TYPES = [
  { value: "deep", label: "Deep work" },
  { value: "admin", label: "Admin" },
  { value: "meeting", label: "Meeting" },
  { value: "break", label: "Break" },
] as const;

/** Minutes a deep block counts when no span can be read from its time. */
export const DEFAULT_DEEP_MINUTES = 90;

const SPAN = /(\d{1,2}):(\d{2})\s*[–-]\s*(\d{1,2}):(\d{2})/;

/** Minutes from the first "H:MM–H:MM" span of the text (en dash or hyphen); 0 when it ends before it starts. */
export function deepBlockMinutes(time: string): number {
  const m = SPAN.exec(time);
  if (!m) return DEFAULT_DEEP_MINUTES;
  const start = Number(m[1]) * 60 + Number(m[2]);
  const end = Number(m[3]) * 60 + Number(m[4]);
  return Math.max(0, end - start);
}

/** The block's time text: "start–end" when both are chosen, else the one chosen. */
export function blockTime(start: string, end: string): string {
  return start && end ? `${start}–${end}` : start || end;
}

export interface ToggledBlocks {
  timeBlocks: TimeBlock[];
  /** The new counters when a deep block changed state; absent for other types. */
  kpi?: Kpi;
}

/**
 * Flips `done` of the block at `index`. A deep block moves its minutes into or out of the day's focus minutes (never
 * below 0), taken from `kpi`, the latest stored counters.
 */
export function toggleBlock(blocks: readonly TimeBlock[], index: number, kpi: Kpi): ToggledBlocks {
  const block = blocks[index];
  const done = !block.done;
  const timeBlocks = blocks.map((b, i) => (i === index ? { ...b, done } : b));
  if (block.type !== "deep") return { timeBlocks };
  const minutes = deepBlockMinutes(block.time);
  const current = typeof kpi.focusMin === "number" && Number.isFinite(kpi.focusMin) ? kpi.focusMin : 0;
  return { timeBlocks, kpi: { ...kpi, focusMin: Math.max(0, current + (done ? minutes : -minutes)) } };
}
