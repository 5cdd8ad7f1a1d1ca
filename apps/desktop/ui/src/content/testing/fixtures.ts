// Small content records for the content engine's tests.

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
