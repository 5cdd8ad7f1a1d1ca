// The resources an area keeps: notes of the vault, web addresses and plain texts, and how typed input becomes one.

import { FILED_BY_ID, type NoteFiles } from "../vault/formats/noteFiles";
import { NOTE_KINDS, noteLabel } from "../vault/formats/noteKinds";
import type { Vault } from "../vault/state/vaultModel";
import type { ActiveNote } from "../vault/store/storeTypes";

/** The note kinds an area keeps as resources, in the order they are suggested. */
export const RESOURCE_KINDS = ["insight", "connection", "idea", "bigIdea", "moc", "reference"] as const;
export type ResourceKind = (typeof RESOURCE_KINDS)[number];

export interface AreaResource {
  label: string;
  url?: string;
  internalId?: string;
  internalType?: ResourceKind | string;
  [key: string]: unknown;
}

/** How the area's list marks a resource of each kind: the tag shown beside it and its colour. */
export const RESOURCE_MARKS: Readonly<Record<ResourceKind, { tag: string; color: string }>> = {
  insight: { tag: "insight", color: "var(--accent-knowledge)" },
  connection: { tag: "connection", color: "var(--accent-command)" },
  idea: { tag: "idea", color: "var(--accent-project)" },
  bigIdea: { tag: "big idea", color: "var(--coral)" },
  moc: { tag: "moc", color: "var(--amber)" },
  reference: { tag: "ref", color: "var(--text-3)" },
};

export function resourceKind(kind: unknown): ResourceKind | null {
  return (RESOURCE_KINDS as readonly unknown[]).includes(kind) ? (kind as ResourceKind) : null;
}

const WEB = /^https?:\/\//;
const MARKDOWN_LINK = /^\[([^\]]*)\]\((https?:\/\/[^\s)]+)\)$/;

/** Whether the search field holds a web address (the label field shows then). */
export function isWebAddress(text: string): boolean {
  return WEB.test(text);
}

/**
 * The resource typed text becomes: a markdown link [label](address) with a web address, a bare web address
 * (labelled with the label field, else the address), or a plain text. Null for a blank text.
 */
export function resourceFromInput(text: string, labelField: string): AreaResource | null {
  const trimmed = text.trim();
  if (!trimmed) return null;
  const link = MARKDOWN_LINK.exec(trimmed);
  if (link) return { label: link[1].trim(), url: link[2] };
  if (WEB.test(trimmed)) return { label: labelField.trim() || trimmed, url: trimmed };
  return { label: trimmed };
}

export interface ResourceSuggestion {
  kind: ResourceKind;
  id: string;
  label: string;
}

export const SUGGESTION_LIMIT = 8;

/**
 * Notes whose label contains the trimmed, lower-cased query: insights, connections, ideas and big ideas by title,
 * active maps of content by theme, reference items by title, in that order; the first eight. A blank query
 * suggests nothing.
 */
export function resourceSuggestions(vault: Vault, query: string, files: NoteFiles = FILED_BY_ID): ResourceSuggestion[] {
  const needle = query.trim().toLowerCase();
  if (!needle) return [];
  const candidates = RESOURCE_KINDS.flatMap((kind) =>
    (vault[NOTE_KINDS[kind].list] as readonly { id: string; status?: unknown }[])
      .filter((n) => kind !== "moc" || n.status === "active")
      .map((n) => ({ kind, id: n.id, label: noteLabel(kind, n, files) })),
  );
  return candidates.filter((c) => c.label.toLowerCase().includes(needle)).slice(0, SUGGESTION_LIMIT);
}

/** The kinds among which an internal resource's note is looked up, whatever kind the resource names. */
const LOOKED_UP: readonly ResourceKind[] = ["insight", "connection", "idea", "bigIdea", "reference"];

/**
 * Where an internal resource opens: a map of content or reference item opens its view; any other kind its note,
 * looked up among insights, connections, ideas, big ideas and reference items, or its view alone when the note is
 * gone.
 */
export function resourceTarget(resource: AreaResource, vault: Vault): { view: string; note: ActiveNote | null } | null {
  const kind = resourceKind(resource.internalType);
  if (!kind) return null;
  const { view, opensNote } = NOTE_KINDS[kind];
  if (!opensNote) return { view, note: null };
  for (const other of LOOKED_UP) {
    const note = (vault[NOTE_KINDS[other].list] as readonly { id: string }[]).find((n) => n.id === resource.internalId);
    if (note) return { view, note: note as unknown as ActiveNote };
  }
  return { view, note: null };
}
