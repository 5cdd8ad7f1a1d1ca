// Links between notes are stored on one side only: a note's backlinks are computed from the notes and items that
// point at it, whenever they are shown.

import { NOTE_KINDS, noteLabel } from "../vault/formats/noteKinds";
import type { NoteFiles } from "../vault/formats/noteFiles";
import type { Vault } from "../vault/state/vaultModel";

export type BacklinkKind = "insight" | "connection" | "idea" | "bigIdea" | "project" | "area";

export interface Backlink {
  kind: BacklinkKind;
  /** What the kind is called on screen. */
  label: string;
  id: string;
  /** What the note is called (`noteLabel`). */
  title: string;
  /** The link's reason, for an insight that links here. */
  reason?: string;
  /** Where a click opens it. */
  view: string;
  item: { id: string; [key: string]: unknown };
}

/** The rows the insight editor's own panel lists; the side panel of the other editors lists all six. */
export const EDITOR_BACKLINK_KINDS: readonly BacklinkKind[] = ["insight", "connection", "project", "area"];
export const ALL_BACKLINK_KINDS: readonly BacklinkKind[] = ["insight", "connection", "idea", "bigIdea", "project", "area"];

const text = (value: unknown) => (typeof value === "string" ? value : "");
const listHolds = (list: unknown, id: string) => Array.isArray(list) && list.includes(id);

type Item = { id: string; [key: string]: unknown };

/** How an item of each kind points at note `id`: true, false, or the insight link that does (its reason is shown). */
const POINTS_AT: Readonly<Record<BacklinkKind, (item: Item, id: string) => boolean | { reason?: unknown }>> = {
  insight: (item, id) => (Array.isArray(item.links) ? item.links.find((l) => l?.id === id) : undefined) ?? false,
  connection: (item, id) => listHolds(item.sources, id),
  idea: (item, id) => listHolds(item.sourceConnections, id),
  bigIdea: (item, id) => listHolds(item.sourceConnections, id),
  project: (item, id) =>
    (Array.isArray(item.knowledge) ? (item.knowledge as { type?: unknown; noteId?: unknown }[]) : []).some(
      (k) => k && k.type === "internal" && k.noteId === id,
    ),
  area: (item, id) =>
    (Array.isArray(item.resources) ? (item.resources as { internalId?: unknown }[]) : []).some((r) => r && r.internalId === id),
};

/** Everything that points at note `id`, kind by kind in the order of `kinds`, each kind in store order. */
export function collectBacklinks(vault: Vault, files: NoteFiles, id: string, kinds: readonly BacklinkKind[] = ALL_BACKLINK_KINDS): Backlink[] {
  const found: Backlink[] = [];
  for (const kind of kinds) {
    const { list, view, label } = NOTE_KINDS[kind];
    for (const item of vault[list] as unknown as Item[]) {
      const link = POINTS_AT[kind](item, id);
      if (!link) continue;
      const backlink: Backlink = { kind, label, id: item.id, title: noteLabel(kind, item, files), view, item };
      if (typeof link === "object") backlink.reason = text(link.reason);
      found.push(backlink);
    }
  }
  return found;
}

export interface OutgoingLink {
  /** The link's position in the note's `links`. */
  index: number;
  direction: string;
  reason: string;
  /** What the link points at: an insight, or a connection (as the starter insights do). */
  kind: "insight" | "connection";
  target: Item;
  /** What the target is called (`noteLabel`). */
  title: string;
  /** Where a click opens the target. */
  view: string;
}

/** The kinds a note's links may point at, looked up in this order. */
const LINK_TARGET_KINDS = ["insight", "connection"] as const;

/** A note's links whose target is an insight or a connection in the store, in link order; the others are not shown. */
export function resolveOutgoing(links: unknown, vault: Pick<Vault, "insights" | "connections">, files: NoteFiles): OutgoingLink[] {
  if (!Array.isArray(links)) return [];
  const rows: OutgoingLink[] = [];
  links.forEach((link, index) => {
    if (!link) return;
    for (const kind of LINK_TARGET_KINDS) {
      const target = (vault[NOTE_KINDS[kind].list] as unknown as Item[]).find((item) => item.id === link.id);
      if (!target) continue;
      const title = noteLabel(kind, target, files);
      rows.push({ index, direction: text(link.direction), reason: text(link.reason), kind, target, title, view: NOTE_KINDS[kind].view });
      return;
    }
  });
  return rows;
}

/** The arrow of a link direction. */
export function directionArrow(direction: string): string {
  return direction === "downstream" ? "↓" : direction === "upstream" ? "↑" : "↔";
}
