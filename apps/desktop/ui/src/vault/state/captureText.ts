// Texts made for captures by writers that bypass the store (the floating capture) and by the end-of-day check-in.

import { clock } from "../../clock/clock";

/** The symbols shown before each capture type. */
export const TYPE_PREFIX: Record<string, string> = {
  idea: "✦",
  question: "?",
  quote: '"',
  task: "☐",
};

/** The id and the whole file text of a capture, written by hand so the time stamp reads back as a date-time. */
export function buildFeedEntry(
  captureType: string,
  text: string,
  reaction: string,
  time = clock.now(),
): { id: string; content: string } {
  const id = `feed-${time}`;
  const body = reaction.trim() ? `${text}\n\n→ ${reaction.trim()}` : text;
  const content = [
    "---",
    `id: ${id}`,
    `captureType: ${captureType}`,
    "age: 0",
    "flagged: false",
    `created: ${new Date(time).toISOString()}`,
    "---",
    body,
  ].join("\n");
  return { id, content };
}

/** "EOD · VERDICT · moved · improve", empty parts left out ("LOG" without a verdict). */
export function buildEodText(verdict: string | null | undefined, moved: string, improve: string): string {
  const head = `EOD · ${verdict ? verdict.toUpperCase() : "LOG"}`;
  return [head, moved.trim(), improve.trim()].filter((part) => part !== "").join(" · ");
}
