// The resources an area keeps: notes of the vault, web addresses and plain texts, and how typed input becomes one.

import type { Vault } from "../vault/state/vaultModel";
import type { ActiveNote } from "../vault/store/storeTypes";

export type ResourceKind = "insight" | "connection" | "idea" | "bigIdea" | "moc" | "reference";

export interface AreaResource {
  label: string;
  url?: string;
  internalId?: string;
  internalType?: ResourceKind | string;
  [key: string]: unknown;
}

export interface KindInfo {
  tag: string;
  color: string;
  view: string;
  /** Where the note of that id is looked up; none for kinds that open their view only. */
  list: keyof Vault | null;
}

export const RESOURCE_KINDS: Readonly<Record<ResourceKind, KindInfo>> = {
  insight: { tag: "insight", color: "var(--accent-knowledge)", view: "editor", list: "insights" },
  connection: { tag: "connection", color: "var(--accent-command)", view: "connection-editor", list: "connections" },
  idea: { tag: "idea", color: "var(--accent-project)", view: "idea-editor", list: "ideas" },
  bigIdea: { tag: "big idea", color: "var(--coral)", view: "idea-editor", list: "bigIdeas" },
  moc: { tag: "moc", color: "var(--amber)", view: "mocs", list: null },
  reference: { tag: "ref", color: "var(--text-3)", view: "reference", list: null },
};

export function kindInfo(kind: unknown): KindInfo | null {
  return typeof kind === "string" && kind in RESOURCE_KINDS ? RESOURCE_KINDS[kind as ResourceKind] : null;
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
export function resourceSuggestions(vault: Vault, query: string): ResourceSuggestion[] {
  const needle = query.trim().toLowerCase();
  if (!needle) return [];
  const text = (v: unknown) => (typeof v === "string" ? v : "");
  const candidates: ResourceSuggestion[] = [
    ...vault.insights.map((n) => ({ kind: "insight" as const, id: n.id, label: text(n.title) })),
    ...vault.connections.map((n) => ({ kind: "connection" as const, id: n.id, label: text(n.title) })),
    ...vault.ideas.map((n) => ({ kind: "idea" as const, id: n.id, label: text(n.title) })),
    ...vault.bigIdeas.map((n) => ({ kind: "bigIdea" as const, id: n.id, label: text(n.title) })),
    ...vault.mocs.filter((m) => m.status === "active").map((n) => ({ kind: "moc" as const, id: n.id, label: text(n.theme) })),
    ...vault.reference.map((n) => ({ kind: "reference" as const, id: n.id, label: text(n.title) })),
  ];
  return candidates.filter((c) => c.label.toLowerCase().includes(needle)).slice(0, SUGGESTION_LIMIT);
}

/**
 * Where an internal resource opens: a map of content or reference item opens its view; any other kind its note,
 * looked up among insights, connections, ideas, big ideas and reference items, or its view alone when the note is
 * gone.
 */
export function resourceTarget(resource: AreaResource, vault: Vault): { view: string; note: ActiveNote | null } | null {
  const info = kindInfo(resource.internalType);
  if (!info) return null;
  if (!info.list) return { view: info.view, note: null };
  const lists = [vault.insights, vault.connections, vault.ideas, vault.bigIdeas, vault.reference] as readonly { id: string }[][];
  for (const list of lists) {
    const note = list.find((n) => n.id === resource.internalId);
    if (note) return { view: info.view, note: note as unknown as ActiveNote };
  }
  return { view: info.view, note: null };
}
