// The content calendar: which entries a list shows and in what order, new entries, publishing and deleting.

import { DAY_MS, todayIso } from "../vault/state/dates";
import type { CalendarEntry, Content, PerformanceEntry } from "../vault/state/contentTypes";
import { clock } from "../clock/clock";
import { ENTRY_TYPE_NAMES, type Stream } from "./statuses";

/** Today and six days ahead as UTC dates: the span of "this week" in the content views. */
export interface WeekSpan {
  today: string;
  sixDaysAhead: string;
}

export function weekSpan(now = clock.now()): WeekSpan {
  return { today: todayIso(now), sixDaysAhead: todayIso(now + 6 * DAY_MS) };
}

/** Entries in date order; entries of one date keep their stored order. */
export function byDate(entries: readonly CalendarEntry[]): CalendarEntry[] {
  return [...entries].sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

/** This week's content: the entries dated from today through six days ahead, in date order. */
export function thisWeekEntries(calendar: readonly CalendarEntry[], span: WeekSpan): CalendarEntry[] {
  return byDate(calendar.filter((e) => e.date >= span.today && e.date <= span.sixDaysAhead));
}

/** The entries dated after today through six days ahead, in date order. */
export function nextWeekEntries(calendar: readonly CalendarEntry[], span: WeekSpan): CalendarEntry[] {
  return byDate(calendar.filter((e) => e.date > span.today && e.date <= span.sixDaysAhead));
}

export const CALENDAR_FILTERS = ["upcoming", "past", "all"] as const;
export type CalendarFilter = (typeof CALENDAR_FILTERS)[number];

/** "upcoming": today or later, oldest first; "past": before today, newest first; "all": oldest first. */
export function filterCalendar(calendar: readonly CalendarEntry[], filter: CalendarFilter, today: string): CalendarEntry[] {
  switch (filter) {
    case "upcoming":
      return byDate(calendar.filter((e) => e.date >= today));
    case "past":
      return [...calendar.filter((e) => e.date < today)].sort((a, b) => (a.date > b.date ? -1 : a.date < b.date ? 1 : 0));
    default:
      return byDate(calendar);
  }
}

export interface CalendarForm {
  date: string;
  channel: string;
  format: string;
  hook: string;
  status: string;
  stream: Stream;
  entryType: string;
  /** An active project's id, or empty for none. */
  projectId: string;
}

export const EMPTY_CALENDAR_FORM: CalendarForm = {
  date: "",
  channel: "",
  format: "",
  hook: "",
  status: "idea",
  stream: "knowledge",
  entryType: "short-form",
  projectId: "",
};

/** The form after choosing a stream: its first type, and no project. */
export function withStream(form: CalendarForm, stream: Stream): CalendarForm {
  return { ...form, stream, entryType: stream === "project" ? "build-log" : "short-form", projectId: "" };
}

/** What the add form still needs before "Add" can add its entry, or null when it has a date and a hook. */
export function missingForAdd(form: CalendarForm): string | null {
  const noDate = !form.date;
  const noHook = form.hook.trim() === "";
  if (noDate && noHook) return "Add a date and a hook or title to add this entry.";
  if (noDate) return "Add a date to add this entry.";
  if (noHook) return "Add a hook or title to add this entry.";
  return null;
}

/** The entry the add form describes, or null while the date or the hook is missing. */
export function newCalendarEntry(form: CalendarForm, id: string): CalendarEntry | null {
  const hook = form.hook.trim();
  if (!form.date || !hook) return null;
  const entry: CalendarEntry = {
    id,
    date: form.date,
    channel: form.channel.trim(),
    format: form.format.trim() || ENTRY_TYPE_NAMES[form.entryType]?.long || "",
    hook,
    status: form.status,
    linkedNotes: [],
    stream: form.stream,
    entryType: form.entryType,
  };
  if (form.stream === "project" && form.projectId) entry.linkedProjectId = form.projectId;
  return entry;
}

/** The calendar with `entry` added, in date order. */
export function addToCalendar(calendar: readonly CalendarEntry[], entry: CalendarEntry): CalendarEntry[] {
  return byDate([...calendar, entry]);
}

/** The calendar with one entry's status changed. */
export function withStatus(calendar: readonly CalendarEntry[], id: string, status: string): CalendarEntry[] {
  return calendar.map((e) => (e.id === id ? { ...e, status } : e));
}

/**
 * Publishing: the entry becomes "published" and a performance entry for it goes first in the log, both to be saved
 * together. Null when the entry is gone.
 */
export function publishEntry(content: Content, id: string, today: string): Pick<Content, "calendar" | "performance"> | null {
  const entry = content.calendar.find((e) => e.id === id);
  if (!entry) return null;
  const logged: PerformanceEntry = {
    title: entry.hook,
    date: today,
    platform: entry.channel,
    opens: 0,
    clicks: 0,
    note: "",
    calendarId: entry.id,
  };
  return { calendar: withStatus(content.calendar, id, "published"), performance: [logged, ...content.performance] };
}

/** Deleting an entry takes the performance entries published from it along. */
export function deleteEntry(content: Content, id: string) {
  const linked = content.performance.filter((p) => p.calendarId === id);
  return {
    linked,
    calendar: content.calendar.filter((e) => e.id !== id),
    performance: content.performance.filter((p) => p.calendarId !== id),
  };
}

/** What a calendar row's copy button copies: the draft when the entry has that field (even empty), else the hook. */
export function copySource(entry: CalendarEntry): string {
  return "draft" in entry && entry.draft !== undefined ? String(entry.draft ?? "") : entry.hook;
}

/** The background of a calendar row: published entries, then this week's by stream, else none. */
export function rowTint(entry: CalendarEntry, span: WeekSpan): "published" | Stream | null {
  if (entry.status === "published") return "published";
  if (entry.date >= span.today && entry.date <= span.sixDaysAhead) return entry.stream === "project" ? "project" : "knowledge";
  return null;
}
