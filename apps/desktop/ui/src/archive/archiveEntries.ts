// What the archive view shows of its records: type labels and accents, display names, the filter chips and the
// texts of the header and the delete question. A record of a type outside the eight shows its type text.

import { titleOrFileName } from "../vault/formats/noteKinds";
import type { ArchiveRecord } from "../vault/formats/types";
import { firstChars } from "../vault/io/paths";

export const ARCHIVE_TYPE_LABELS: Readonly<Record<string, string>> = {
  area: "Area",
  reference: "Reference",
  feed: "Feed",
  insight: "Insight",
  connection: "Connection",
  idea: "Idea",
  bigIdea: "Big Idea",
  project: "Project",
};

const ARCHIVE_TYPE_ACCENTS: Readonly<Record<string, string>> = {
  area: "var(--green)",
  reference: "var(--accent-command)",
  feed: "var(--amber)",
  insight: "var(--accent-knowledge)",
  connection: "var(--accent-project)",
  idea: "var(--accent-content)",
  bigIdea: "var(--accent-content)",
  project: "var(--coral)",
};

const has = (table: Readonly<Record<string, string>>, type: string) => Object.prototype.hasOwnProperty.call(table, type);

/** Whether the program makes archive records of this type (and can put their items back). */
export const isKnownArchiveType = (type: string): boolean => has(ARCHIVE_TYPE_LABELS, type);

export function archiveTypeLabel(type: string): string {
  return has(ARCHIVE_TYPE_LABELS, type) ? ARCHIVE_TYPE_LABELS[type] : type;
}

export function archiveTypeAccent(type: string): string {
  return has(ARCHIVE_TYPE_ACCENTS, type) ? ARCHIVE_TYPE_ACCENTS[type] : "var(--text-3)";
}

const text = (value: unknown): string =>
  typeof value === "string" ? value : typeof value === "number" || typeof value === "boolean" ? String(value) : "";

/**
 * An area's name, the first 60 characters of a capture's text, otherwise the title. Without one, as every view calls
 * a note without a title (`titleOrFileName`) by the name its file had: for an archived item, its id.
 */
export function archiveDisplayName(record: ArchiveRecord): string {
  const item = record.item;
  const name = record.type === "area" ? text(item.name) : record.type === "feed" ? firstChars(text(item.text), 60) : text(item.title);
  return titleOrFileName(name, text(item.id));
}

/** "All" and each type present, in order of first appearance; none for an empty archive. */
export function archiveFilterChips(records: readonly ArchiveRecord[]): { type: string; label: string }[] {
  if (records.length === 0) return [];
  const types = [...new Set(records.map((r) => String(r.type)))];
  return [{ type: "all", label: "All" }, ...types.map((type) => ({ type, label: archiveTypeLabel(type) }))];
}

export function archiveCountLine(count: number): string {
  return `${count} archived item${count === 1 ? "" : "s"}`;
}

export function deleteQuestion(record: ArchiveRecord): string {
  return `Permanently delete "${archiveDisplayName(record)}"? This cannot be undone.`;
}
