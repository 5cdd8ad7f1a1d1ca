// The fixed tables of the Settings view and its small text rules.

import type { LucideIcon } from "lucide-react";
import { Cloud, Crosshair, FolderOpen, Info, Keyboard, Palette, SlidersHorizontal, User } from "lucide-react";
import type { KpiTargets } from "../prefs/localPrefs";
import { dailyLogRetentionDays } from "../prefs/localPrefs";
import type { Theme } from "../theme/theme";

export type SettingsSectionId = "profile" | "appearance" | "workflow" | "vault" | "sync" | "shortcuts" | "capture" | "about";

export const SETTINGS_SECTIONS: ReadonlyArray<{ id: SettingsSectionId; label: string; icon: LucideIcon }> = [
  { id: "profile", label: "Profile", icon: User },
  { id: "appearance", label: "Appearance", icon: Palette },
  { id: "workflow", label: "Workflow", icon: SlidersHorizontal },
  { id: "vault", label: "Vault", icon: FolderOpen },
  { id: "sync", label: "Sync", icon: Cloud },
  { id: "shortcuts", label: "Shortcuts", icon: Keyboard },
  { id: "capture", label: "Capture", icon: Crosshair },
  { id: "about", label: "About", icon: Info },
];

export const APP_VERSION = "v0.1.0";

/** How long "✓ Saved" stays after a save. */
export const SAVED_FLASH_MS = 1_800;

const FALLBACK_TIMEZONES = [
  "UTC",
  "America/New_York",
  "America/Chicago",
  "America/Denver",
  "America/Los_Angeles",
  "America/Sao_Paulo",
  "America/Toronto",
  "America/Vancouver",
  "Europe/London",
  "Europe/Paris",
  "Europe/Berlin",
  "Europe/Moscow",
  "Africa/Cairo",
  "Africa/Lagos",
  "Africa/Johannesburg",
  "Asia/Dubai",
  "Asia/Kolkata",
  "Asia/Dhaka",
  "Asia/Bangkok",
  "Asia/Singapore",
  "Asia/Shanghai",
  "Asia/Tokyo",
  "Asia/Seoul",
  "Australia/Sydney",
  "Australia/Melbourne",
  "Pacific/Auckland",
] as const;

/** The time zones the web view knows, or a fixed list of 26 where it cannot list them. */
export function listTimeZones(intl: { supportedValuesOf?: (key: "timeZone") => string[] } = Intl as never): string[] {
  try {
    const zones = intl.supportedValuesOf?.("timeZone");
    if (zones && zones.length > 0) return [...zones];
  } catch {
    // the platform cannot list them
  }
  return [...FALLBACK_TIMEZONES];
}

export const SHORTCUTS: ReadonlyArray<[keys: string, action: string]> = [
  ["Cmd / Ctrl + K", "Open command palette"],
  ["Escape", "Close modal / cancel"],
  ["Enter", "Advance wizard steps"],
  ["Shift + Enter", "Insert newline in rich text"],
  ["↑ / ↓", "Navigate command palette"],
  ["Alt + ←", "Navigate back"],
  ["Alt + →", "Navigate forward"],
];

export const THEME_LABELS: Readonly<Record<Theme, { label: string; description: string }>> = {
  light: { label: "Light", description: "Warm parchment" },
  dark: { label: "Dark", description: "Pure charcoal" },
};

export const THEME_PREVIEWS: Readonly<Record<Theme, { bg: string; s1: string; s2: string; accent: string; text: string }>> = {
  light: { bg: "#EDE9E3", s1: "#F7F5F0", s2: "#DDD9CF", accent: "#6366f1", text: "#1A1714" },
  dark: { bg: "#0C0E13", s1: "#111318", s2: "#232730", accent: "#818cf8", text: "#E2E4EE" },
};

export const KPI_FIELDS: ReadonlyArray<{ key: keyof KpiTargets; label: string; hint: string }> = [
  { key: "tasks", label: "Tasks completed", hint: "How many tasks you aim to close each day" },
  { key: "focusMin", label: "Focus minutes", hint: "Total deep-work minutes per day (e.g. 240 = 4 h)" },
  { key: "notesProcessed", label: "Notes processed", hint: "Raw captures distilled into insight notes" },
  { key: "insights", label: "Insights created", hint: "New insight notes written or levelled up" },
];

export const PIPELINE_STAGES: ReadonlyArray<[stage: string, name: string, description: string]> = [
  ["Capture", "Capture", "Raw thoughts, links, observations"],
  ["Reflect", "Insight Notes", "Processed, titled, tagged"],
  ["Synthesize", "Connections + MOCs", "Linked, patterns emerge"],
  ["Execute", "Projects + Sprints", "Active work with deadlines"],
  ["Output", "Content Calendar", "Published or shipped"],
];

/** "1023 B", "1.0 KB", "1.0 MB", "1.00 GB". */
export function formatBytes(n: number): string {
  if (n < 1024) return `${n} B`;
  if (n < 1_048_576) return `${(n / 1024).toFixed(1)} KB`;
  if (n < 1_073_741_824) return `${(n / 1_048_576).toFixed(1)} MB`;
  return `${(n / 1_073_741_824).toFixed(2)} GB`;
}

/** The last folder name of a path ("\" read as "/", trailing separators ignored); the whole path when none. */
export function folderName(path: string): string {
  const parts = path.replace(/\\/g, "/").split("/").filter((part) => part !== "");
  return parts.length > 0 ? parts[parts.length - 1] : path;
}

/** The retention the field shows after the user typed `typed`: the store's own rule, as text. */
export function normaliseRetention(typed: string): string {
  return String(dailyLogRetentionDays(typed));
}
