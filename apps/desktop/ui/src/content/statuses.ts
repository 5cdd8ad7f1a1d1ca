// The statuses of a calendar entry, how a click advances them, and the names of the entry types.

import type { CalendarEntry } from "../vault/state/contentTypes";

export interface ContentStatus {
  id: string;
  icon: string;
  /** A colour token, as a CSS value. */
  colour: string;
  label: string;
}

/** Every status, in the order the legend lists them. */
export const CONTENT_STATUSES: readonly ContentStatus[] = [
  { id: "ready", icon: "●", colour: "var(--green)", label: "Ready" },
  { id: "drafting", icon: "●", colour: "var(--amber)", label: "Drafting" },
  { id: "stuck", icon: "●", colour: "var(--coral)", label: "Stuck" },
  { id: "idea", icon: "●", colour: "var(--text-3)", label: "Idea" },
  { id: "published", icon: "✓", colour: "var(--accent-knowledge)", label: "Published" },
];

/** The statuses a click walks through; "published" stands outside the cycle. */
export const STATUS_CYCLE: readonly string[] = ["idea", "drafting", "ready", "stuck"];

/** The status after a click: the next one in the cycle, "stuck" wrapping to "idea"; any other status gives "idea". */
export function nextStatus(status: string): string {
  const at = STATUS_CYCLE.indexOf(status);
  return at < 0 ? STATUS_CYCLE[0] : STATUS_CYCLE[(at + 1) % STATUS_CYCLE.length];
}

/** How a status is drawn; a status the program does not know is drawn grey under its own name. */
export function statusStyle(status: string): ContentStatus {
  return CONTENT_STATUSES.find((s) => s.id === status) ?? { id: status, icon: "●", colour: "var(--text-3)", label: status };
}

export type Stream = "knowledge" | "project";

interface EntryTypeName {
  long: string;
  short: string;
}

export const ENTRY_TYPE_NAMES: Readonly<Record<string, EntryTypeName>> = {
  "long-form": { long: "Long-form", short: "LF" },
  "short-form": { long: "Short-form", short: "SF" },
  "build-log": { long: "Build Log", short: "BL" },
  drop: { long: "Drop", short: "DROP" },
};

/** The types a new entry of each stream may take, with their labels in the add form. */
export const STREAM_TYPES: Readonly<Record<Stream, readonly { id: string; label: string }[]>> = {
  knowledge: [
    { id: "short-form", label: "Short-form" },
    { id: "long-form", label: "Long-form (weekly)" },
  ],
  project: [
    { id: "build-log", label: "Build Log" },
    { id: "drop", label: "Drop" },
  ],
};

function hasStream(entry: CalendarEntry): boolean {
  return typeof entry.stream === "string" && entry.stream !== "";
}

/** The long badge of this week's list: the type's name, else the stream's; null without a stream. */
export function longTypeBadge(entry: CalendarEntry): string | null {
  if (!hasStream(entry)) return null;
  return ENTRY_TYPE_NAMES[entry.entryType]?.long ?? entry.stream;
}

/** The short badge of the calendar table: the type's short name, else the stream's first letter in capitals. */
export function shortTypeBadge(entry: CalendarEntry): string | null {
  if (!hasStream(entry)) return null;
  return ENTRY_TYPE_NAMES[entry.entryType]?.short ?? entry.stream.charAt(0).toUpperCase();
}

/** The editor's badge: the three named types, and "Drop" for any other. */
export function editorTypeBadge(entry: CalendarEntry): string | null {
  if (!hasStream(entry)) return null;
  return ENTRY_TYPE_NAMES[entry.entryType]?.long ?? ENTRY_TYPE_NAMES.drop.long;
}

/** The tint of a stream: the project stream has its own, every other stream the knowledge one. */
export function streamTint(stream: string): Stream {
  return stream === "project" ? "project" : "knowledge";
}
