// What the reference library shows of its items: their fields read safely (files are hand-editable), the filters and
// search, the tag chips, the list and drop-down previews, and new items and tags.

import { FILED_BY_ID, type NoteFiles } from "../vault/formats/noteFiles";
import { UNTITLED, noteLabel, titleOrFileName } from "../vault/formats/noteKinds";
import type { ReferenceItem } from "../vault/formats/types";
import { compareText, firstChars } from "../vault/io/paths";
import { categoryEntry } from "./referenceCategories";
import { stripTags } from "./referenceText";
import { countText } from "../widgets/countText";

const text = (value: unknown): string => (typeof value === "string" ? value : value == null ? "" : String(value));

export const titleOf = (item: ReferenceItem): string => text(item.title);
export const contentOf = (item: ReferenceItem): string => text(item.content);
export const urlOf = (item: ReferenceItem): string => text(item.url);
export const tagsOf = (item: ReferenceItem): string[] =>
  Array.isArray(item.tags) ? item.tags.filter((t): t is string => typeof t === "string") : [];
/** The category the lists and filters file the item under: one of the seven, "other" for anything else. */
export const categoryOf = (item: ReferenceItem): string => categoryEntry(item.category).category;

export interface ReferenceFilters {
  /** "all" or a category. */
  category: string;
  tag: string | null;
  search: string;
}

export const NO_FILTERS: ReferenceFilters = { category: "all", tag: null, search: "" };

/** Items of the category that hold the tag and, for a search, whose raw title or content contains it. */
export function visibleReferences(items: readonly ReferenceItem[], filters: ReferenceFilters): ReferenceItem[] {
  const query = filters.search.trim().toLowerCase();
  return items.filter(
    (item) =>
      (filters.category === "all" || categoryOf(item) === filters.category) &&
      (filters.tag === null || tagsOf(item).includes(filters.tag)) &&
      (query === "" || titleOf(item).toLowerCase().includes(query) || contentOf(item).toLowerCase().includes(query)),
  );
}

/** "3 items", or "3 of 7 items" while filters hide some. */
export function referenceCountLine(visible: number, total: number): string {
  return visible !== total ? `${visible} of ${countText(total, "item")}` : countText(visible, "item");
}

/** How many items each category holds, for the categories that hold any. */
export function categoryCounts(items: readonly ReferenceItem[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const item of items) counts.set(categoryOf(item), (counts.get(categoryOf(item)) ?? 0) + 1);
  return counts;
}

/** Every tag, distinct and sorted, with the number of items holding it. */
export function tagCounts(items: readonly ReferenceItem[]): { tag: string; count: number }[] {
  const counts = new Map<string, number>();
  for (const item of items) for (const tag of new Set(tagsOf(item))) counts.set(tag, (counts.get(tag) ?? 0) + 1);
  return [...counts.keys()].sort(compareText).map((tag) => ({ tag, count: counts.get(tag)! }));
}

export interface SearchSuggestion {
  item: ReferenceItem;
  title: string;
  preview: string;
}

/** The search drop-down: the first 6 matches while a search matches 1 to 8 items; otherwise none. */
export function searchSuggestions(search: string, matches: readonly ReferenceItem[], files: NoteFiles = FILED_BY_ID): SearchSuggestion[] {
  if (search.trim() === "" || matches.length < 1 || matches.length > 8) return [];
  return matches.slice(0, 6).map((item) => ({
    item,
    title: noteLabel("reference", item, files),
    preview: firstChars(stripTags(contentOf(item)), 80),
  }));
}

/** The name an item without a title is listed by: its file's name, or "" for a file named by a random id. */
export function listedName(item: ReferenceItem, files: NoteFiles = FILED_BY_ID): string {
  const name = titleOrFileName("", files.nameOf("reference", String(item.id)));
  return name === UNTITLED ? "" : name;
}

/** The list row's preview: the first 70 characters of the content without markup. */
export const rowPreview = (item: ReferenceItem): string => firstChars(stripTags(contentOf(item)), 70);

/** The first two tags and "+n" for the rest. */
export function rowTags(item: ReferenceItem): { shown: string[]; more: string | null } {
  const tags = tagsOf(item);
  return { shown: tags.slice(0, 2), more: tags.length > 2 ? `+${tags.length - 2}` : null };
}

/** A new, empty reference of category "other", created and updated today. */
export function newReferenceItem(id: string, today: string): ReferenceItem {
  return { id, title: "", category: "other", url: "", tags: [], created: today, updated: today, content: "" };
}

/** The tags with the typed one added ("#" put in front when missing); null when blank or already there. */
export function withTag(tags: readonly string[], typed: string): string[] | null {
  const trimmed = typed.trim();
  if (trimmed === "") return null;
  const tag = trimmed.startsWith("#") ? trimmed : `#${trimmed}`;
  return tags.includes(tag) ? null : [...tags, tag];
}

/** Whether two items are the same reference. */
export const sameReference = (a: ReferenceItem, b: ReferenceItem): boolean => a.id === b.id;
