// What the note lists show: filter chips, the search, the quick drop-down and the texts of each card.

import { firstChars } from "../vault/io/paths";
import { countText } from "../widgets/countText";

/** The fields of a listed note that the list reads; every kind has some of them. */
export interface ListedNote {
  id: string;
  title?: string;
  type?: string;
  status?: string;
  preview?: string;
  bridge?: string;
  thesis?: string;
  links?: unknown[];
  sources?: unknown[];
  created?: string;
}

export const DROPDOWN_MAX_MATCHES = 8;
export const DROPDOWN_SHOWN = 6;

/** The value an item is grouped by: its `filterKey` field when one is given, else its status. */
export function filterValue(item: ListedNote, filterKey?: string): string {
  const value = filterKey ? (item as unknown as Record<string, unknown>)[filterKey] : item.status;
  return typeof value === "string" ? value : "";
}

/** A filter value as a chip reads it: "none" is "idea" and every "_" a "-". */
export function chipLabel(value: string): string {
  return `#${(value === "none" ? "idea" : value).replace(/_/g, "-")}`;
}

/** "all" and the distinct non-empty values in order of first appearance; nothing when no item has a value. */
export function filterChips(items: readonly ListedNote[], filterKey?: string): string[] {
  const values: string[] = [];
  for (const item of items) {
    const value = filterValue(item, filterKey);
    if (value && !values.includes(value)) values.push(value);
  }
  return values.length > 0 ? ["all", ...values] : [];
}

/** The items of the chosen chip that match the search: title, preview or bridge holds it as typed, any case. */
export function visibleNotes(items: readonly ListedNote[], chip: string, search: string, filterKey?: string): ListedNote[] {
  const byChip = chip === "all" ? items : items.filter((item) => filterValue(item, filterKey) === chip);
  if (search.trim() === "") return [...byChip];
  const needle = search.toLowerCase();
  return byChip.filter((item) =>
    [item.title, item.preview, item.bridge].some((text) => typeof text === "string" && text.toLowerCase().includes(needle)),
  );
}

/** The quick drop-down under the search: only for an active search with 1 to 8 matches, the first 6 shown. */
export function dropdownNotes(visible: readonly ListedNote[], search: string): ListedNote[] {
  if (search.trim() === "" || visible.length === 0 || visible.length > DROPDOWN_MAX_MATCHES) return [];
  return visible.slice(0, DROPDOWN_SHOWN);
}

export function countLine(visible: number, total: number): string {
  return visible !== total ? `${visible} of ${countText(total, "note")}` : countText(visible, "note");
}

const clip = (text: string, count: number) => {
  const head = firstChars(text, count);
  return head.length < text.length ? `${head}…` : head;
};

/** The texts under a card's title: preview, bridge in quotes, thesis (always with "…"). */
export function cardTexts(item: ListedNote): string[] {
  const texts: string[] = [];
  if (typeof item.preview === "string" && item.preview) texts.push(clip(item.preview, 110));
  if (typeof item.bridge === "string" && item.bridge) texts.push(`"${clip(item.bridge, 100)}"`);
  if (typeof item.thesis === "string" && item.thesis) texts.push(`${firstChars(item.thesis, 110)}…`);
  return texts;
}

/** The counters on a card's right: links and sources, for the items that have them. */
export function cardCounts(item: ListedNote): string[] {
  const counts: string[] = [];
  if (Array.isArray(item.links)) counts.push(countText(item.links.length, "link"));
  if (Array.isArray(item.sources)) counts.push(countText(item.sources.length, "source"));
  return counts;
}

/** The drop-down's second line: the first 80 characters of the preview, else of the bridge. */
export function dropdownText(item: ListedNote): string {
  const text = typeof item.preview === "string" && item.preview ? item.preview : typeof item.bridge === "string" ? item.bridge : "";
  return firstChars(text, 80);
}
