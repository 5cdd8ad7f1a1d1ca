// The knowledge a project links to: notes of the vault, outside links (any reference text; only http, https and
// mailto addresses become links), and files and folders on the computer.

import { FILED_BY_ID, type NoteFiles } from "../../vault/formats/noteFiles";
import { asText } from "../../vault/formats/fields";
import { NOTE_KINDS, noteLabel, type NoteKind } from "../../vault/formats/noteKinds";
import { openableUrl } from "../../editor/externalLinks";
import type { Vault } from "../../vault/state/vaultModel";
import type { ActiveNote } from "../../vault/store/storeTypes";

export type KnowledgeLink =
  | { type: "internal"; noteId: string }
  | { type: "external"; id: string; label: string; url: string }
  | { type: "localPath"; id: string; label: string; path: string; pathType: "file" | "folder" };

/** The note kinds a project can link, in the order they are looked up and suggested. */
export const LINKED_KINDS = ["insight", "connection", "idea", "bigIdea", "moc", "reference"] as const satisfies readonly NoteKind[];
export type LinkedKind = (typeof LINKED_KINDS)[number];

export type KnowledgeIcon = LinkedKind | "missing" | "external" | "file" | "folder";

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

const itemsOf = (vault: Vault, kind: LinkedKind) => vault[NOTE_KINDS[kind].list] as readonly { id: string }[];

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
export function resolveKnowledgeLink(link: KnowledgeLink, vault: Vault, files: NoteFiles = FILED_BY_ID): ResolvedLink {
  if (link.type === "external") {
    const url = openableUrl(asText(link.url));
    return { title: asText(link.label) || asText(link.url), icon: "external", target: url ? { kind: "url", url } : null };
  }
  if (link.type === "localPath") {
    return { title: asText(link.label), icon: link.pathType === "folder" ? "folder" : "file", target: { kind: "path", path: asText(link.path) } };
  }
  for (const kind of LINKED_KINDS) {
    const note = itemsOf(vault, kind).find((item) => item.id === link.noteId);
    if (note) {
      const { view, opensNote } = NOTE_KINDS[kind];
      return {
        title: noteLabel(kind, note, files),
        icon: kind,
        target: { kind: "view", view, note: opensNote ? (note as unknown as ActiveNote) : null },
      };
    }
  }
  return { title: asText(link.noteId), icon: "missing", target: null };
}

export interface NoteSuggestion {
  kind: LinkedKind;
  id: string;
  title: string;
}

const SUGGESTION_LIMITS: Record<LinkedKind, number> = { insight: 3, connection: 2, idea: 2, bigIdea: 2, moc: 2, reference: 2 };

/**
 * Notes whose lower-cased title (theme for a map of content) contains the lower-cased query: up to 3 insights and
 * 2 of every other kind, leaving out notes already linked. An empty query suggests nothing.
 */
export function knowledgeSuggestions(vault: Vault, query: string, links: readonly KnowledgeLink[], files: NoteFiles = FILED_BY_ID): NoteSuggestion[] {
  if (query === "") return [];
  const needle = query.toLowerCase();
  const linked = new Set(links.filter((l) => l.type === "internal").map((l) => (l as { noteId: string }).noteId));
  const out: NoteSuggestion[] = [];
  for (const kind of LINKED_KINDS) {
    const matches = itemsOf(vault, kind)
      .filter((item) => !linked.has(item.id) && noteLabel(kind, item, files).toLowerCase().includes(needle))
      .slice(0, SUGGESTION_LIMITS[kind]);
    for (const item of matches) out.push({ kind, id: item.id, title: noteLabel(kind, item, files) });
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
