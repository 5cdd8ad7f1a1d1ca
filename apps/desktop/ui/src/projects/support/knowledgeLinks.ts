// The knowledge a project links to: notes of the vault, outside links (any reference text; only http, https and
// mailto addresses become links), and files and folders on the computer.

import { asText } from "../../vault/formats/fields";
import { openableUrl } from "../../editor/externalLinks";
import type { Vault } from "../../vault/state/vaultModel";
import type { ActiveNote } from "../../vault/store/storeTypes";

export type KnowledgeLink =
  | { type: "internal"; noteId: string }
  | { type: "external"; id: string; label: string; url: string }
  | { type: "localPath"; id: string; label: string; path: string; pathType: "file" | "folder" };

/** The note kinds a project can link, in the order they are looked up and suggested. */
export type NoteKind = "insight" | "connection" | "idea" | "bigIdea" | "moc" | "reference";

export type KnowledgeIcon = NoteKind | "missing" | "external" | "file" | "folder";

export type KnowledgeTarget =
  | { kind: "view"; view: string; note: ActiveNote | null }
  | { kind: "url"; url: string }
  | { kind: "path"; path: string }
  | null;

export interface ResolvedLink {
  title: string;
  icon: KnowledgeIcon;
  target: KnowledgeTarget;
}

interface NoteList {
  kind: NoteKind;
  items: (vault: Vault) => readonly { id: string }[];
  /** The field that names a note of the kind. */
  titleKey: "title" | "theme";
  /** The view that opens it; with `withNote` the note itself is opened there. */
  view: string;
  withNote: boolean;
}

export const NOTE_LISTS: readonly NoteList[] = [
  { kind: "insight", items: (v) => v.insights, titleKey: "title", view: "editor", withNote: true },
  { kind: "connection", items: (v) => v.connections, titleKey: "title", view: "connection-editor", withNote: true },
  { kind: "idea", items: (v) => v.ideas, titleKey: "title", view: "idea-editor", withNote: true },
  { kind: "bigIdea", items: (v) => v.bigIdeas, titleKey: "title", view: "idea-editor", withNote: true },
  { kind: "moc", items: (v) => v.mocs, titleKey: "theme", view: "mocs", withNote: false },
  { kind: "reference", items: (v) => v.reference, titleKey: "title", view: "reference", withNote: false },
];

const titleOf = (item: { id: string }, list: NoteList) => asText((item as Record<string, unknown>)[list.titleKey]);

/** The links of a project that have one of the three shapes; anything else in a hand-edited file is left out. */
export function knowledgeLinksOf(value: unknown): { link: KnowledgeLink; index: number }[] {
  const list = Array.isArray(value) ? value : [];
  const out: { link: KnowledgeLink; index: number }[] = [];
  list.forEach((link, index) => {
    if (link && typeof link === "object" && ["internal", "external", "localPath"].includes((link as { type?: unknown }).type as string)) {
      out.push({ link: link as KnowledgeLink, index });
    }
  });
  return out;
}

/** The title, icon and target of a link. */
export function resolveKnowledgeLink(link: KnowledgeLink, vault: Vault): ResolvedLink {
  if (link.type === "external") {
    const url = openableUrl(asText(link.url));
    return { title: asText(link.label) || asText(link.url), icon: "external", target: url ? { kind: "url", url } : null };
  }
  if (link.type === "localPath") {
    return { title: asText(link.label), icon: link.pathType === "folder" ? "folder" : "file", target: { kind: "path", path: asText(link.path) } };
  }
  for (const list of NOTE_LISTS) {
    const note = list.items(vault).find((item) => item.id === link.noteId);
    if (note) {
      return {
        title: titleOf(note, list),
        icon: list.kind,
        target: { kind: "view", view: list.view, note: list.withNote ? (note as unknown as ActiveNote) : null },
      };
    }
  }
  return { title: asText(link.noteId), icon: "missing", target: null };
}

export interface NoteSuggestion {
  kind: NoteKind;
  id: string;
  title: string;
}

const SUGGESTION_LIMITS: Record<NoteKind, number> = { insight: 3, connection: 2, idea: 2, bigIdea: 2, moc: 2, reference: 2 };

/**
 * Notes whose lower-cased title (theme for a map of content) contains the lower-cased query: up to 3 insights and
 * 2 of every other kind, leaving out notes already linked. An empty query suggests nothing.
 */
export function knowledgeSuggestions(vault: Vault, query: string, links: readonly KnowledgeLink[]): NoteSuggestion[] {
  if (query === "") return [];
  const needle = query.toLowerCase();
  const linked = new Set(links.filter((l) => l.type === "internal").map((l) => (l as { noteId: string }).noteId));
  const out: NoteSuggestion[] = [];
  for (const list of NOTE_LISTS) {
    const matches = list.items(vault)
      .filter((item) => !linked.has(item.id) && titleOf(item, list).toLowerCase().includes(needle))
      .slice(0, SUGGESTION_LIMITS[list.kind]);
    for (const item of matches) out.push({ kind: list.kind, id: item.id, title: titleOf(item, list) });
  }
  return out;
}

/** The name a picked path is shown under: what follows its last "/" or "\", or the whole path when that is empty. */
export function pathLabel(path: string): string {
  const name = path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
  return name || path;
}

/** Whether the system may be asked to open the path: only an absolute one, never one relative to some folder. */
export function isAbsolutePath(path: string): boolean {
  return path.startsWith("/") || /^[A-Za-z]:[\\/]/.test(path) || path.startsWith("\\\\");
}
