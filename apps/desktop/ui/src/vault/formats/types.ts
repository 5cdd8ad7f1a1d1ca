// The vault's item kinds as the interface holds them in memory.

export type LinkDirection = "lateral" | "downstream" | "upstream";

export interface InsightLink {
  id: string;
  reason: string;
  direction: LinkDirection | string;
}

export interface Insight {
  id: string;
  title: string;
  status: "raw" | "linked" | "used" | string;
  links: InsightLink[];
  created: string;
  updated: string;
  type: "insight";
  tags: string[];
  preview: string;
  possibleUse: string;
  /** Made from a capture and not yet saved from the editor; never written. */
  isNew?: boolean;
}

export interface Connection {
  id: string;
  title: string;
  sources: string[];
  bridge: string;
  created: string;
  updated: string;
  type: "connection";
  tags: string[];
  body: string;
  isNew?: boolean;
}

export interface Idea {
  id: string;
  title: string;
  type: "idea";
  pipelineStage: "none" | "idea_seed" | "big_idea_thesis" | string;
  formatTarget: string;
  sourceConnections: string[];
  possibleOutputs: string[];
  created: string;
  status: string;
  tags: string[];
  body: string;
  context: string;
  [key: string]: unknown;
}

export interface BigIdea {
  id: string;
  title: string;
  type: "bigIdea";
  audience: string;
  sourceConnections: string[];
  possibleOutputs: string[];
  created: string;
  status: string;
  thesis: string;
  whyItMatters: string;
  [key: string]: unknown;
}

export interface ReferenceItem {
  id: string;
  title: string;
  category: string;
  url: string;
  tags: string[];
  created: string;
  updated: string;
  content: string;
  [key: string]: unknown;
}

export interface SprintTask {
  id: string;
  text: string;
  done: boolean;
}

export interface Sprint {
  id?: string;
  title: string;
  outcome: string;
  progress: number;
  tasks: SprintTask[];
  drops: unknown[];
  reviewDone: boolean;
  weeklyPlan?: string;
  startDate: string;
  endDate: string;
  status: string;
  outcomeRating?: "hit" | "partial" | "miss";
  weeklyReview?: { shipped: string; blocked: string; changes: string };
  [key: string]: unknown;
}

export interface LogEntry {
  date: string;
  body: string;
}

export interface BuildLogEntry {
  date: string;
  title: string;
  body?: string;
  structure?: string;
  ready: boolean;
  insightCandidate?: true;
  [key: string]: unknown;
}

export interface Project {
  id: string;
  title: string;
  status: "active" | "paused" | "completed" | string;
  purpose: string;
  proof: string;
  startSmartWarning?: string;
  priority: string;
  startDate?: string;
  sprint: Sprint;
  nextActions: string[];
  deadline: string;
  health: "green" | "amber" | "red" | string;
  area: string;
  knowledge: unknown[];
  researchLog: LogEntry[];
  ideasLog: LogEntry[];
  buildLog: BuildLogEntry[];
  researchNotes: string;
  ideasInputs: string;
  [key: string]: unknown;
}

export interface Area {
  id: string;
  name: string;
  status: string;
  activeProjects: string[];
  lastReviewed: string;
  standards: string[];
  purpose: string;
  [key: string]: unknown;
}

export interface Moc {
  id: string;
  theme: string;
  tag: string;
  contributingNotes: string[];
  confirmedAt: string;
  status: "active" | "archived" | string;
  questions?: string[];
  purpose: string;
  [key: string]: unknown;
}

export interface FeedItem {
  id: string;
  text: string;
  reaction: string;
  flagged: boolean;
  created?: string;
  captureType?: string;
  /** Whole hours since `created`; computed on reading, never written. */
  age: number;
  [key: string]: unknown;
}

export interface Spark {
  id: string;
  title?: string;
  created?: string;
  age_weeks?: number;
  flag?: string | null;
  sourceInsight?: string;
  angle?: string;
  [key: string]: unknown;
}

/** The kinds of item that are archived (and restored) whole. */
export const ARCHIVE_KINDS = ["insight", "connection", "idea", "bigIdea", "reference", "project", "area", "feed"] as const;
export type ArchiveKind = (typeof ARCHIVE_KINDS)[number];

export interface ArchiveRecord {
  type: ArchiveKind | string;
  archivedAt: string;
  item: { id: string; [key: string]: unknown };
  /**
   * The text of the item's file as it stood when archived (as a save of the item would have written it), so that a
   * restore writes that file back as it was; absent in records written before it was kept.
   */
  fileText?: string;
}
