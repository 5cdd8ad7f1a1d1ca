// Build-log entries and drops announced on the content calendar, and the calendar entries that follow their ready
// state.

import type { CalendarEntry } from "../../vault/state/contentTypes";

export type OutputKind = "build-log" | "drop";

const FORMATS: Record<OutputKind, string> = { "build-log": "Build Log", drop: "Drop" };

/** The calendar entry "→ Add to Calendar" makes for an entry or drop of a project. */
export function calendarEntryFor(
  output: { kind: OutputKind; title: string; projectId: string },
  when: { date: string; channel: string },
  id: string,
): CalendarEntry {
  return {
    id,
    date: when.date,
    channel: when.channel,
    format: FORMATS[output.kind],
    hook: output.title,
    status: "idea",
    linkedNotes: [],
    stream: "project",
    entryType: output.kind,
    linkedProjectId: output.projectId,
  };
}

/**
 * The calendar after an entry or drop of the project changed its ready state: every entry of that project and kind
 * whose hook is the title becomes "ready" or "drafting". Null when no entry matches (nothing to save).
 */
export function calendarFollowingReady(
  calendar: readonly CalendarEntry[],
  output: { kind: OutputKind; title: string; projectId: string },
  ready: boolean,
): CalendarEntry[] | null {
  const matches = (e: CalendarEntry) => e.linkedProjectId === output.projectId && e.entryType === output.kind && e.hook === output.title;
  if (!calendar.some(matches)) return null;
  const status = ready ? "ready" : "drafting";
  return calendar.map((e) => (matches(e) ? { ...e, status } : e));
}

/** The distinct non-empty channels of the calendar, in order of first use. */
export function calendarChannels(calendar: readonly CalendarEntry[]): string[] {
  return [...new Set(calendar.map((e) => (typeof e.channel === "string" ? e.channel : "")).filter(Boolean))];
}
