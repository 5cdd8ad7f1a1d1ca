// The content engine's records as the interface holds them.

export interface NorthStarTheme {
  label: string;
  mocId?: string;
}

export interface NorthStar {
  audience: string;
  promise: string;
  themes: NorthStarTheme[];
  lastReviewedAt?: string;
}

export interface CalendarEntry {
  id: string;
  date: string;
  channel: string;
  format: string;
  status: "idea" | "drafting" | "ready" | "stuck" | "published" | string;
  linkedNotes: string[];
  stream: "knowledge" | "project" | string;
  entryType: string;
  linkedProjectId?: string;
  draft?: string;
  hook: string;
  [key: string]: unknown;
}

export interface PerformanceEntry {
  title: string;
  date: string;
  platform: string;
  opens: number;
  clicks: number;
  calendarId?: string;
  note: string;
  [key: string]: unknown;
}

export interface HookEntry {
  id: string;
  from: string;
  why: string;
  text: string;
  [key: string]: unknown;
}

export interface FrameEntry {
  id: string;
  from: string;
  references: string;
  text: string;
  [key: string]: unknown;
}

export interface StoryEntry {
  id: string;
  illustrates: string;
  appearedIn: string[];
  text: string;
  [key: string]: unknown;
}

export interface ContentBanks {
  hooks: HookEntry[];
  frames: FrameEntry[];
  stories: StoryEntry[];
}

export interface Content {
  northStar: NorthStar;
  calendar: CalendarEntry[];
  performance: PerformanceEntry[];
  banks: ContentBanks;
}

export function emptyContent(): Content {
  return {
    northStar: { audience: "", themes: [], promise: "" },
    calendar: [],
    performance: [],
    banks: { hooks: [], frames: [], stories: [] },
  };
}
