// The tabs of the knowledge panel: which list each shows, what it searches and which fields its detail lists.

import type { Vault } from "../vault/state/vaultModel";
import { FILED_BY_ID, type NoteFiles } from "../vault/formats/noteFiles";
import { noteLabel } from "../vault/formats/noteKinds";

export interface KnowledgeDetailField {
  label: string;
  text: string;
  link?: boolean;
}

export interface KnowledgeEntry {
  id: string;
  title: string;
  searchText: string;
  details: KnowledgeDetailField[];
  tags: string[];
}

export interface KnowledgeTab {
  id: string;
  label: string;
  color: string;
  /** The entries, each titled by `noteLabel` with the vault's note files. */
  entries: (vault: Vault, files?: NoteFiles) => KnowledgeEntry[];
}

const text = (value: unknown) => (typeof value === "string" ? value : "");
const lines = (value: unknown) => (Array.isArray(value) ? value.filter((v) => typeof v === "string").join("\n") : "");
const tags = (value: unknown) => (Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : []);

export const KNOWLEDGE_TABS: readonly KnowledgeTab[] = [
  {
    id: "insights",
    label: "Insights",
    color: "var(--accent-knowledge)",
    entries: (v, files = FILED_BY_ID) =>
      v.insights.map((n) => ({
        id: n.id,
        title: noteLabel("insight", n, files),
        searchText: text(n.preview),
        details: [
          { label: "Idea", text: text(n.preview) },
          { label: "Possible Use", text: text(n.possibleUse) },
        ],
        tags: tags(n.tags),
      })),
  },
  {
    id: "connections",
    label: "Connect.",
    color: "var(--accent-project)",
    entries: (v, files = FILED_BY_ID) =>
      v.connections.map((n) => ({
        id: n.id,
        title: noteLabel("connection", n, files),
        searchText: text(n.bridge) || text(n.body),
        details: [
          { label: "Bridge", text: text(n.bridge) },
          { label: "Body", text: text(n.body) },
        ],
        tags: tags(n.tags),
      })),
  },
  {
    id: "ideas",
    label: "Ideas",
    color: "var(--accent-content)",
    entries: (v, files = FILED_BY_ID) =>
      v.ideas.map((n) => ({
        id: n.id,
        title: noteLabel("idea", n, files),
        searchText: text(n.body),
        details: [
          { label: "Body", text: text(n.body) },
          { label: "Context", text: text(n.context) },
          { label: "Possible Outputs", text: lines(n.possibleOutputs) },
          { label: "Format Target", text: n.formatTarget === "none" ? "" : text(n.formatTarget) },
        ],
        tags: [],
      })),
  },
  {
    id: "bigIdeas",
    label: "Big Ideas",
    color: "var(--accent-content)",
    entries: (v, files = FILED_BY_ID) =>
      v.bigIdeas.map((n) => ({
        id: n.id,
        title: noteLabel("bigIdea", n, files),
        searchText: text(n.thesis),
        details: [
          { label: "Thesis", text: text(n.thesis) },
          { label: "Why It Matters", text: text(n.whyItMatters) },
          { label: "Audience", text: text(n.audience) },
          { label: "Possible Outputs", text: lines(n.possibleOutputs) },
        ],
        tags: [],
      })),
  },
  {
    id: "reference",
    label: "Ref.",
    color: "var(--accent-command)",
    entries: (v, files = FILED_BY_ID) =>
      v.reference.map((n) => ({
        id: n.id,
        title: noteLabel("reference", n, files),
        searchText: text(n.content),
        details: [
          { label: "Content", text: text(n.content) },
          { label: "URL", text: text(n.url), link: true },
        ],
        tags: tags(n.tags),
      })),
  },
];

/** "Search " and the tab label without its "." and "…": "Search Connect…", "Search Ref…". */
export function searchPlaceholder(tab: KnowledgeTab): string {
  return `Search ${tab.label.replace(".", "")}…`;
}

export function matchEntries(entries: readonly KnowledgeEntry[], query: string): KnowledgeEntry[] {
  const q = query.trim().toLowerCase();
  if (q === "") return [...entries];
  return entries.filter((e) => e.title.toLowerCase().includes(q) || e.searchText.toLowerCase().includes(q));
}

export function countLine(count: number, querying: boolean): string {
  return `${count}${count === 1 ? " note" : " notes"}${querying ? " matched" : ""}`;
}
