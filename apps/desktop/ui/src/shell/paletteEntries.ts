// What the command palette lists: fixed commands, then every insight, connection, idea and big idea.

import {
  ArrowLeftRight,
  Brain,
  CalendarCheck,
  Command,
  FolderOpen,
  Inbox,
  type LucideIcon,
  Network,
  Newspaper,
  Sparkles,
  Star,
} from "lucide-react";
import type { Vault } from "../vault/state/vaultModel";
import { FILED_BY_ID, type NoteFiles } from "../vault/formats/noteFiles";
import { noteLabel } from "../vault/formats/noteKinds";

export interface PaletteEntry {
  id: string;
  icon: LucideIcon;
  label: string;
  action: string;
  group: string;
  /** Searched besides the label. */
  body?: string;
}

export const PALETTE_COMMANDS: readonly PaletteEntry[] = [
  { id: "cc", label: "Go to Command Center", action: "nav:command", group: "Navigate", icon: Command },
  { id: "feed", label: "Go to Capture", action: "nav:feed", group: "Navigate", icon: Inbox },
  { id: "graph", label: "Go to Graph View", action: "nav:graph", group: "Navigate", icon: Network },
  { id: "wr", label: "Open Weekly Review", action: "nav:weekly-review", group: "Navigate", icon: CalendarCheck },
  { id: "con", label: "Go to Content Dashboard", action: "nav:content", group: "Navigate", icon: Newspaper },
  { id: "ni", label: "New Insight Note", action: "create:insight", group: "Create", icon: Brain },
  { id: "nc", label: "New Connection Note", action: "create:connection", group: "Create", icon: ArrowLeftRight },
  { id: "np", label: "New Project", action: "create:project", group: "Create", icon: FolderOpen },
];

const joinParts = (...parts: unknown[]) =>
  parts.filter((p): p is string => typeof p === "string" && p !== "").join(" ");

/** The fixed commands, then every insight, connection, idea and big idea, each labelled by `noteLabel`. */
export function paletteEntries(vault: Vault, files: NoteFiles = FILED_BY_ID): PaletteEntry[] {
  return [
    ...PALETTE_COMMANDS,
    ...vault.insights.map((n) => ({
      id: `i:${n.id}`,
      icon: Brain,
      label: noteLabel("insight", n, files),
      action: `open:insight:${n.id}`,
      group: "Insights",
      body: joinParts(n.preview, n.possibleUse),
    })),
    ...vault.connections.map((n) => ({
      id: `c:${n.id}`,
      icon: ArrowLeftRight,
      label: noteLabel("connection", n, files),
      action: `open:connection:${n.id}`,
      group: "Connections",
      body: n.body,
    })),
    ...vault.ideas.map((n) => ({
      id: `id:${n.id}`,
      icon: Sparkles,
      label: noteLabel("idea", n, files),
      action: `open:idea:${n.id}`,
      group: "Ideas",
      body: joinParts(n.body, n.context),
    })),
    ...vault.bigIdeas.map((n) => ({
      id: `b:${n.id}`,
      icon: Star,
      label: noteLabel("bigIdea", n, files),
      action: `open:bigIdea:${n.id}`,
      group: "Ideas",
      body: n.thesis,
    })),
  ];
}

/** Entries whose label or body contains the query, case ignored; all of them for an empty query. */
export function filterPaletteEntries(entries: readonly PaletteEntry[], query: string): PaletteEntry[] {
  if (query === "") return [...entries];
  const q = query.toLowerCase();
  return entries.filter(
    (e) => (e.label ?? "").toLowerCase().includes(q) || (e.body ?? "").toLowerCase().includes(q),
  );
}

/** Groups in the order each first occurs, entries in list order. */
export function groupPaletteEntries(entries: readonly PaletteEntry[]): Array<{ group: string; entries: PaletteEntry[] }> {
  const groups = new Map<string, PaletteEntry[]>();
  for (const entry of entries) {
    const list = groups.get(entry.group) ?? [];
    list.push(entry);
    groups.set(entry.group, list);
  }
  return [...groups].map(([group, list]) => ({ group, entries: list }));
}
