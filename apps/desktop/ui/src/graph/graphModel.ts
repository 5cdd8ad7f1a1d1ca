// The knowledge graph's nodes and edges, made from the vault's lists on every change and never stored: insights,
// connections, ideas, maps of content (any status) and projects. Big ideas and the sources of ideas stay out.

import { FILED_BY_ID, type NoteFiles } from "../vault/formats/noteFiles";
import { NOTE_KINDS, noteLabel, type NoteKind } from "../vault/formats/noteKinds";
import type { Vault } from "../vault/state/vaultModel";
import { countText } from "../widgets/countText";

/** The kinds drawn, in list order. Big ideas stay out. */
export const GRAPH_KINDS = ["insight", "connection", "idea", "moc", "project"] as const satisfies readonly NoteKind[];
export type GraphNodeType = (typeof GRAPH_KINDS)[number];

export interface GraphNode {
  id: string;
  label: string;
  type: GraphNodeType;
  /** Insights only. */
  status?: string;
  /** How well linked the node is: its size and its rank under the cap. */
  links: number;
}

export interface GraphEdge {
  source: string;
  target: string;
  /** Insight links only. */
  reason?: string;
}

export interface GraphModel {
  nodes: GraphNode[];
  edges: GraphEdge[];
  /** Nodes before the cap. */
  total: number;
  capped: boolean;
}

/** At most this many nodes are drawn: the best linked. */
export const GRAPH_NODE_LIMIT = 150;

export const GRAPH_COLORS = {
  raw: "oklch(65% 0.17 75)",
  linked: "oklch(55% 0.16 195)",
  used: "oklch(55% 0.17 285)",
  connection: "oklch(55% 0.18 230)",
  idea: "oklch(57% 0.19 340)",
  moc: "oklch(53% 0.16 155)",
  project: "oklch(57% 0.18 25)",
} as const;

export const GRAPH_LEGEND: readonly { label: string; color: string }[] = [
  { label: "#raw", color: GRAPH_COLORS.raw },
  { label: "#linked", color: GRAPH_COLORS.linked },
  { label: "#used", color: GRAPH_COLORS.used },
  { label: "Connection", color: GRAPH_COLORS.connection },
  { label: "Idea", color: GRAPH_COLORS.idea },
  { label: "MoC", color: GRAPH_COLORS.moc },
  { label: "Project", color: GRAPH_COLORS.project },
];

// Items come from hand-editable files: a field may be missing or of another type.
const text = (value: unknown): string => (typeof value === "string" ? value : value == null ? "" : String(value));
const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const idOf = (value: unknown): string => text(value);

type GraphLists = Pick<Vault, "insights" | "connections" | "ideas" | "mocs" | "projects">;

/** How well linked an item of each kind is: the links of an insight, the sources of a connection, the notes of a map. */
const LINK_COUNTS: Readonly<Record<GraphNodeType, (item: Record<string, unknown>) => number>> = {
  insight: (n) => list(n.links).length,
  connection: (n) => list(n.sources).length,
  idea: () => 0,
  moc: (n) => list(n.contributingNotes).length,
  project: () => 0,
};

function graphNode(type: GraphNodeType, item: Record<string, unknown>, files: NoteFiles): GraphNode {
  const id = idOf(item.id);
  const label = noteLabel(type, { ...item, id }, files);
  const links = LINK_COUNTS[type](item);
  return type === "insight" ? { id, label, type, status: text(item.status), links } : { id, label, type, links };
}

/** Every node in list order: insights, connections, ideas, maps of content, projects; each called by `noteLabel`. */
export function allGraphNodes(vault: GraphLists, files: NoteFiles = FILED_BY_ID): GraphNode[] {
  return GRAPH_KINDS.flatMap((type) =>
    (vault[NOTE_KINDS[type].list] as unknown as Record<string, unknown>[]).map((item) => graphNode(type, item, files)),
  );
}

/** The nodes to draw: all of them, or the best linked `GRAPH_NODE_LIMIT` (ties keep list order). */
export function drawnNodes(nodes: readonly GraphNode[]): GraphNode[] {
  if (nodes.length <= GRAPH_NODE_LIMIT) return [...nodes];
  // Array.prototype.sort is stable, so equal counts keep their list order.
  return [...nodes].sort((a, b) => b.links - a.links).slice(0, GRAPH_NODE_LIMIT);
}

/**
 * Edges in order: insight links (insight to linked note), connection sources (connection to insight), contributing
 * notes of maps of content (map to connection). An edge exists only when both ends are drawn.
 */
export function graphEdges(
  vault: Pick<Vault, "insights" | "connections" | "mocs">,
  drawnIds: ReadonlySet<string>,
): GraphEdge[] {
  const edges: GraphEdge[] = [];
  const add = (source: string, target: string, reason?: string) => {
    if (drawnIds.has(source) && drawnIds.has(target)) edges.push(reason === undefined ? { source, target } : { source, target, reason });
  };
  for (const n of vault.insights) {
    for (const link of list(n.links)) {
      const target = link && typeof link === "object" ? (link as { id?: unknown; reason?: unknown }) : null;
      if (target) add(idOf(n.id), idOf(target.id), text(target.reason));
    }
  }
  for (const n of vault.connections) for (const source of list(n.sources)) add(idOf(n.id), idOf(source));
  for (const n of vault.mocs) for (const note of list(n.contributingNotes)) add(idOf(n.id), idOf(note));
  return edges;
}

export function buildGraph(vault: GraphLists, files: NoteFiles = FILED_BY_ID): GraphModel {
  const all = allGraphNodes(vault, files);
  const nodes = drawnNodes(all);
  const edges = graphEdges(vault, new Set(nodes.map((n) => n.id)));
  return { nodes, edges, total: all.length, capped: all.length > GRAPH_NODE_LIMIT };
}

/** Whether two graphs draw the same nodes and edges (a reload that changed nothing here keeps its layout). */
export function sameGraph(a: GraphModel, b: GraphModel): boolean {
  if (a.total !== b.total || a.nodes.length !== b.nodes.length || a.edges.length !== b.edges.length) return false;
  const sameNodes = a.nodes.every((n, i) => {
    const m = b.nodes[i];
    return n.id === m.id && n.label === m.label && n.type === m.type && n.status === m.status && n.links === m.links;
  });
  return sameNodes && a.edges.every((e, i) => e.source === b.edges[i].source && e.target === b.edges[i].target && e.reason === b.edges[i].reason);
}

/** What an empty graph says it will show. */
export const GRAPH_EMPTY_TEXT =
  "Every insight, connection, idea, map of content and project becomes a dot here, joined by a line wherever one links to another. Capture something and process it into an insight to draw the first one.";

/** The amber notice over a capped graph. */
export function capNotice(total: number): string {
  return `Showing top ${GRAPH_NODE_LIMIT} of ${total} by connections`;
}

export function countLine(nodes: number, edges: number): string {
  return `${countText(nodes, "node")} · ${countText(edges, "edge")}`;
}

export function nodeColor(node: Pick<GraphNode, "type" | "status">): string {
  if (node.type === "insight") {
    if (node.status === "raw") return GRAPH_COLORS.raw;
    if (node.status === "linked") return GRAPH_COLORS.linked;
    return GRAPH_COLORS.used;
  }
  return GRAPH_COLORS[node.type];
}

export function nodeRadius(links: number): number {
  return Math.max(6, 4 + 3 * links);
}

/** How much a hovered node grows. */
export const HOVER_GROWTH = 3;

/** A label shows on hover, and always for nodes larger than radius 9. */
export function showsLabel(links: number, hovered: boolean): boolean {
  return hovered || nodeRadius(links) > 9;
}

/** The first 30 characters of the label, "…" when it is longer. */
export function shortLabel(label: string): string {
  const chars = Array.from(label);
  return chars.length > 30 ? `${chars.slice(0, 30).join("")}…` : label;
}
