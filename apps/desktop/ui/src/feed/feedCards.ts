// How a capture looks in the feed: its symbol, how stale it is, its tint and age badge, and the orders of the list.

import { clock } from "../clock/clock";
import type { FeedItem } from "../vault/formats/types";

export type CaptureType = "idea" | "question" | "quote" | "task";

/** The chips of the capture form, in order, and the symbol an item of that type shows. */
export const CAPTURE_TYPES: readonly { type: CaptureType; chip: string; symbol: string }[] = [
  { type: "idea", chip: "✦ Idea", symbol: "✦" },
  { type: "question", chip: "? Question", symbol: "?" },
  { type: "quote", chip: '" Quote', symbol: '"' },
  { type: "task", chip: "☐ Task", symbol: "☐" },
];

export type Accent = "content" | "project" | "knowledge" | "muted";

/** Prefixes of items without a capture type, tested in this order against the start of the text. */
const PREFIXES: readonly { prefix: string; symbol: string; label: string; accent: Accent }[] = [
  { prefix: "✦", symbol: "✦", label: "Idea", accent: "content" },
  { prefix: "?", symbol: "?", label: "Question", accent: "project" },
  { prefix: '"', symbol: '"', label: "Quote", accent: "knowledge" },
  { prefix: "[ ]", symbol: "☐", label: "Task", accent: "muted" },
];

export interface CaptureSymbol {
  symbol: string | null;
  accent: Accent | null;
  /** The text as shown: whole for a typed capture, else without the matched prefix, trimmed. */
  text: string;
}

export function captureSymbol(item: Pick<FeedItem, "text" | "captureType">): CaptureSymbol {
  const text = item.text ?? "";
  if (item.captureType) {
    const typed = CAPTURE_TYPES.find((t) => t.type === item.captureType);
    return { symbol: typed?.symbol ?? null, accent: null, text };
  }
  const match = PREFIXES.find((p) => text.startsWith(p.prefix));
  if (!match) return { symbol: null, accent: null, text };
  return { symbol: match.symbol, accent: match.accent, text: text.slice(match.prefix.length).trim() };
}

export const GETTING_STALE_HOURS = 24;
export const OVERDUE_HOURS = 48;

export type StaleLevel = "fresh" | "stale" | "overdue";

export function staleLevel(age: number): StaleLevel {
  if (age >= OVERDUE_HOURS) return "overdue";
  if (age >= GETTING_STALE_HOURS) return "stale";
  return "fresh";
}

export type CardTint = "flagged" | "stale" | "plain";

export function cardTint(item: Pick<FeedItem, "flagged" | "age">): CardTint {
  if (item.flagged) return "flagged";
  return staleLevel(item.age) === "overdue" ? "stale" : "plain";
}

export interface AgeBadge {
  text: string;
  colour: "coral" | "amber" | "muted";
  boxed: boolean;
  tooltip: string;
}

export function ageBadge(item: Pick<FeedItem, "flagged" | "age">): AgeBadge {
  const level = staleLevel(item.age);
  const suffix = level === "overdue" ? " — overdue for processing" : level === "stale" ? " — getting stale" : "";
  return {
    text: `${item.age}h`,
    colour: item.flagged ? "coral" : level === "fresh" ? "muted" : "amber",
    boxed: level === "overdue",
    tooltip: `Captured ${item.age} hour${item.age === 1 ? "" : "s"} ago${suffix}`,
  };
}

export type SortMode = "flagged" | "age-desc" | "age-asc";

export const SORT_CHIPS: readonly { mode: SortMode; label: string }[] = [
  { mode: "flagged", label: "⚑ Flagged first" },
  { mode: "age-desc", label: "Oldest first" },
  { mode: "age-asc", label: "Newest first" },
];

const HOUR_MS = 3_600_000;

/** Whole hours since the capture, at the time of drawing; the stored age for an item without a capture time. */
export function currentAge(item: Pick<FeedItem, "created" | "age">, now = clock.now()): number {
  const at = item.created ? Date.parse(item.created) : Number.NaN;
  return Number.isNaN(at) ? item.age : Math.floor((now - at) / HOUR_MS);
}

/** The two age orders, on a copy; equal ages keep the store's order. */
export function sortByAge(feed: readonly FeedItem[], mode: "age-desc" | "age-asc", now = clock.now()): FeedItem[] {
  const aged = feed.map((item, index) => ({ item, index, age: currentAge(item, now) }));
  aged.sort((a, b) => (mode === "age-desc" ? b.age - a.age : a.age - b.age) || a.index - b.index);
  return aged.map((a) => a.item);
}

/** The line under the feed's title. */
export function feedSummary(feed: readonly Pick<FeedItem, "flagged">[]): string {
  if (feed.length === 0) return "Raw thoughts, quotes, questions — process daily";
  const flagged = feed.filter((f) => f.flagged).length;
  const count = `${feed.length} item${feed.length === 1 ? "" : "s"}`;
  return flagged > 0 ? `${count} · ${flagged} flagged` : count;
}
