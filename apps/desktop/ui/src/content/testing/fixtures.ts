// Small content records for the content tests, and an entry file as the vault holds it.

import type { CalendarEntry, PerformanceEntry } from "../../vault/state/contentTypes";

export function calendarEntry(id: string, date: string, fields: Partial<CalendarEntry> = {}): CalendarEntry {
  return {
    id,
    date,
    channel: "",
    format: "",
    hook: `Hook ${id}`,
    status: "idea",
    linkedNotes: [],
    stream: "knowledge",
    entryType: "short-form",
    ...fields,
  };
}

export function performanceEntry(title: string, date: string, fields: Partial<PerformanceEntry> = {}): PerformanceEntry {
  return { title, date, platform: "X", opens: 0, clicks: 0, note: "", ...fields };
}

/** A content entry file as the vault holds it. */
export function calendarFile(id: string, front: Record<string, string>, hook: string): [string, string] {
  const lines = Object.entries({ id, ...front }).map(([k, v]) => `${k}: ${v}`);
  return [`.velmora/content/calendar/${id}.md`, `---\n${lines.join("\n")}\nlinkedNotes: []\n---\n\n${hook}\n`];
}
