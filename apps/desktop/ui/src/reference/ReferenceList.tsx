// The list of visible references: title, category, a preview, the URL's host and the first tags.

import { useLayoutEffect, useRef } from "react";
import type { ReferenceItem } from "../vault/formats/types";
import { categoryEntry } from "./referenceCategories";
import { rowPreview, rowTags, urlOf } from "./referenceItems";
import { useNoteLabel } from "../notes/useNoteLabel";
import { hostOf } from "./referenceText";

interface ReferenceListProps {
  items: readonly ReferenceItem[];
  selectedId: string | null;
  onSelect: (item: ReferenceItem) => void;
  /** Where the list's own scroll box stands when it is drawn. */
  scrollTop?: number;
  /** The scroll box moved (the user scrolled it). */
  onScrolled?: (top: number) => void;
}

export function ReferenceList({ items, selectedId, onSelect, scrollTop = 0, onScrolled }: ReferenceListProps) {
  const label = useNoteLabel();
  const box = useRef<HTMLDivElement>(null);
  // Put back before the list is first painted; later only the user's own scrolling moves it. Where it stands is
  // reported as it scrolls and once more as it goes (a scroll just before leaving may not have reported yet).
  const startTop = useRef(scrollTop);
  const report = useRef(onScrolled);
  report.current = onScrolled;
  useLayoutEffect(() => {
    const element = box.current;
    if (element) element.scrollTop = startTop.current;
    return () => {
      if (element?.isConnected) report.current?.(element.scrollTop);
    };
  }, []);
  if (items.length === 0) return <div className="reference-list reference-list--empty">Nothing here.</div>;
  return (
    <div ref={box} className="reference-list" role="list" onScroll={(e) => onScrolled?.(e.currentTarget.scrollTop)}>
      {items.map((item, i) => {
        const category = categoryEntry(item.category);
        const Icon = category.icon;
        const selected = selectedId !== null && item.id === selectedId;
        const preview = rowPreview(item);
        const host = hostOf(urlOf(item));
        const tags = rowTags(item);
        return (
          <button
            key={`${i}:${String(item.id)}`}
            type="button"
            role="listitem"
            className={`reference-row${selected ? " reference-row--selected" : ""}`}
            style={selected ? { borderLeftColor: category.accent } : undefined}
            data-reference-id={String(item.id)}
            onClick={() => onSelect(item)}
          >
            <span className="reference-row-head">
              <Icon size={13} className="reference-row-icon" style={{ color: category.accent }} aria-label={category.label} />
              <span className="reference-row-title">{label("reference", item)}</span>
            </span>
            {preview !== "" && <span className="reference-row-preview">{preview}</span>}
            {(host !== "" || tags.shown.length > 0) && (
              <span className="reference-row-foot">
                {host !== "" && <span className="reference-row-host">{host}</span>}
                {tags.shown.map((tag, j) => (
                  <span key={`${j}:${tag}`} className="reference-row-tag">
                    {tag}
                  </span>
                ))}
                {tags.more && <span className="reference-row-more">{tags.more}</span>}
              </span>
            )}
          </button>
        );
      })}
    </div>
  );
}
