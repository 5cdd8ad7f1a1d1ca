// Topic tags of connection notes: stored as "#linked" followed by each topic with a leading "#"; edited without it.

import type { Connection } from "../vault/formats/types";

export const LINKED_TAG = "#linked";
export const MAX_SUGGESTIONS = 5;

/** What the tag input keeps while the user types: letters A to Z in either case, digits, "-" and "_". */
export function cleanTagInput(raw: string): string {
  return raw.replace(/[^A-Za-z0-9_-]/g, "");
}

/** The topics of a stored connection: its tags without "#linked", each without a leading "#". */
export function topicTagsOf(tags: unknown): string[] {
  if (!Array.isArray(tags)) return [];
  return tags.filter((t): t is string => typeof t === "string" && t !== LINKED_TAG).map((t) => t.replace(/^#/, ""));
}

/** The tags a connection is written with. */
export function storedTags(topics: readonly string[]): string[] {
  return [LINKED_TAG, ...topics.map((t) => (t.startsWith("#") ? t : `#${t}`))];
}

/** The topics after adding the input: trimmed and lower-cased; null when blank or already chosen. */
export function addTopic(topics: readonly string[], input: string): string[] | null {
  const tag = input.trim().toLowerCase();
  if (!tag || topics.includes(tag)) return null;
  return [...topics, tag];
}

/** Every topic any connection carries, "#" removed, distinct and sorted. */
export function knownTopicTags(connections: readonly Pick<Connection, "tags">[]): string[] {
  const known = new Set<string>();
  for (const c of connections) {
    for (const tag of Array.isArray(c.tags) ? c.tags : []) {
      if (typeof tag === "string" && tag !== LINKED_TAG) known.add(tag.replace(/^#/, ""));
    }
  }
  return [...known].sort();
}

/** Up to five known topics that hold the lower-cased input and are not chosen yet; none while the input is blank. */
export function tagSuggestions(known: readonly string[], input: string, chosen: readonly string[]): string[] {
  if (input.trim() === "") return [];
  const needle = input.toLowerCase();
  return known.filter((t) => t.includes(needle) && !chosen.includes(t)).slice(0, MAX_SUGGESTIONS);
}
