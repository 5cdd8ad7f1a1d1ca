// The library's filters: all items, one chip per category that holds items, and the tag chips.

import type { ReferenceItem } from "../vault/formats/types";
import { REFERENCE_CATEGORIES } from "./referenceCategories";
import { type ReferenceFilters, categoryCounts, tagCounts } from "./referenceItems";

interface ReferenceFilterBarProps {
  items: readonly ReferenceItem[];
  filters: ReferenceFilters;
  onCategory: (category: string) => void;
  onTag: (tag: string | null) => void;
}

export function ReferenceFilterBar({ items, filters, onCategory, onTag }: ReferenceFilterBarProps) {
  const categories = categoryCounts(items);
  const tags = tagCounts(items);
  const chip = (active: boolean) => `filter-chip${active ? " filter-chip--active" : ""}`;
  return (
    <div className="reference-filters">
      <button type="button" className={chip(filters.category === "all")} onClick={() => onCategory("all")}>
        All {items.length}
      </button>
      {REFERENCE_CATEGORIES.filter((c) => categories.has(c.category)).map((c) => {
        const Icon = c.icon;
        const active = filters.category === c.category;
        return (
          <button
            key={c.category}
            type="button"
            className={chip(active)}
            style={active ? { color: c.accent, borderColor: c.accent } : undefined}
            onClick={() => onCategory(c.category)}
          >
            <Icon size={12} style={{ color: c.accent }} />
            {c.label} <span className="filter-chip-count">{categories.get(c.category)}</span>
          </button>
        );
      })}
      {tags.length > 0 && (
        <span className="reference-tag-chips">
          {filters.tag !== null && (
            <button type="button" className="filter-chip" aria-label="Clear tag filter" onClick={() => onTag(null)}>
              ✕
            </button>
          )}
          {tags.map(({ tag, count }) => (
            <button
              key={tag}
              type="button"
              className={chip(filters.tag === tag)}
              onClick={() => onTag(filters.tag === tag ? null : tag)}
            >
              {tag} <span className="filter-chip-count">{count}</span>
            </button>
          ))}
        </span>
      )}
    </div>
  );
}
