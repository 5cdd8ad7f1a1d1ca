// Links between notes are stored on one side only: a note's backlinks are computed from the notes and items that
// point at it, whenever they are shown.

import type { Insight } from "../vault/formats/types";
import type { Vault } from "../vault/state/vaultModel";

export type BacklinkKind = "insight" | "connection" | "idea" | "big idea" | "project" | "area";

export interface Backlink {
  kind: BacklinkKind;
  id: string;
  title: string;
  /** The link's reason, for an insight that links here. */
  reason?: string;
  /** Where a click opens it. */
  view: string;
  item: { id: string; [key: string]: unknown };
}

/** The rows the insight editor's own panel lists; the side panel of the other editors lists all six. */
export const EDITOR_BACKLINK_KINDS: readonly BacklinkKind[] = ["insight", "connection", "project", "area"];
export const ALL_BACKLINK_KINDS: readonly BacklinkKind[] = ["insight", "connection", "idea", "big idea", "project", "area"];

const text = (value: unknown) => (typeof value === "string" ? value : "");
const listHolds = (list: unknown, id: string) => Array.isArray(list) && list.includes(id);
const asItem = (item: object) => item as { id: string; [key: string]: unknown };

/** Everything that points at note `id`, kind by kind in the order of `kinds`, each kind in store order. */
export function collectBacklinks(vault: Vault, id: string, kinds: readonly BacklinkKind[] = ALL_BACKLINK_KINDS): Backlink[] {
  const found: Backlink[] = [];
  for (const kind of kinds) {
    switch (kind) {
      case "insight":
        for (const insight of vault.insights) {
          const link = Array.isArray(insight.links) ? insight.links.find((l) => l?.id === id) : undefined;
          if (link) found.push({ kind, id: insight.id, title: text(insight.title), reason: text(link.reason), view: "editor", item: asItem(insight) });
        }
        break;
      case "connection":
        for (const c of vault.connections) {
          if (listHolds(c.sources, id)) found.push({ kind, id: c.id, title: text(c.title), view: "connection-editor", item: asItem(c) });
        }
        break;
      case "idea":
        for (const idea of vault.ideas) {
          if (listHolds(idea.sourceConnections, id)) found.push({ kind, id: idea.id, title: text(idea.title), view: "idea-editor", item: asItem(idea) });
        }
        break;
      case "big idea":
        for (const big of vault.bigIdeas) {
          if (listHolds(big.sourceConnections, id)) found.push({ kind, id: big.id, title: text(big.title), view: "idea-editor", item: asItem(big) });
        }
        break;
      case "project":
        for (const project of vault.projects) {
          const links = Array.isArray(project.knowledge) ? (project.knowledge as { type?: unknown; noteId?: unknown }[]) : [];
          if (links.some((k) => k && k.type === "internal" && k.noteId === id)) {
            found.push({ kind, id: project.id, title: text(project.title), view: "project", item: asItem(project) });
          }
        }
        break;
      case "area":
        for (const area of vault.areas) {
          const resources = Array.isArray(area.resources) ? (area.resources as { internalId?: unknown }[]) : [];
          if (resources.some((r) => r && r.internalId === id)) found.push({ kind, id: area.id, title: text(area.name), view: "area", item: asItem(area) });
        }
        break;
    }
  }
  return found;
}

export interface OutgoingLink {
  /** The link's position in the note's `links`. */
  index: number;
  direction: string;
  reason: string;
  target: Insight;
}

/** A note's links whose target is an insight in the store, in link order; the others are not shown. */
export function resolveOutgoing(links: unknown, insights: readonly Insight[]): OutgoingLink[] {
  if (!Array.isArray(links)) return [];
  const rows: OutgoingLink[] = [];
  links.forEach((link, index) => {
    const target = link && insights.find((i) => i.id === link.id);
    if (target) rows.push({ index, direction: text(link.direction), reason: text(link.reason), target });
  });
  return rows;
}

/** The arrow of a link direction. */
export function directionArrow(direction: string): string {
  return direction === "downstream" ? "↓" : direction === "upstream" ? "↑" : "↔";
}
