// A list whose cost follows what is on screen: a long list draws only the rows in and near the view of the
// scrolling area it sits in (the shell's view, say), and keeps the scroll height of the whole list. A short list
// is drawn whole, as plain rows.

import { useVirtualizer } from "@tanstack/react-virtual";
import { Fragment, useLayoutEffect, useRef, useState, type ReactNode } from "react";

/** Lists longer than this are drawn in windows. */
export const WINDOWED_FROM = 200;

export interface WindowedListProps<T> {
  items: readonly T[];
  /** A stable key of an item (its id). */
  itemKey: (item: T) => string;
  renderItem: (item: T) => ReactNode;
  /** A row's height before it has been measured, in pixels. */
  estimatedHeight: number;
  /** Space between rows, in pixels (the list's own gap does not apply to windowed rows). */
  gap?: number;
  className?: string;
  testId?: string;
  /** The list's role ("list" when its rows are list items). */
  role?: string;
  /** Lists longer than this are windowed (tests lower it). */
  windowedFrom?: number;
}

/** The nearest ancestor that scrolls vertically; the document's scrolling element when none does. */
function scrollingAncestor(element: HTMLElement | null): HTMLElement | null {
  for (let node = element?.parentElement ?? null; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === "auto" || overflow === "scroll") return node;
  }
  return (document.scrollingElement as HTMLElement | null) ?? null;
}

export function WindowedList<T>(props: WindowedListProps<T>) {
  const { items, itemKey, renderItem, className, testId, role, windowedFrom = WINDOWED_FROM } = props;
  if (items.length <= windowedFrom) {
    return (
      <div className={className} data-testid={testId} role={role}>
        {items.map((item) => (
          <Fragment key={itemKey(item)}>{renderItem(item)}</Fragment>
        ))}
      </div>
    );
  }
  return <Windowed {...props} />;
}

function Windowed<T>({ items, itemKey, renderItem, estimatedHeight, gap = 0, className, testId, role }: WindowedListProps<T>) {
  const listRef = useRef<HTMLDivElement>(null);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const [offset, setOffset] = useState(0);

  // Where the list starts inside its scrolling area: rows are placed from there.
  useLayoutEffect(() => {
    const list = listRef.current;
    const parent = scrollingAncestor(list);
    setScroller(parent);
    if (!list || !parent) return;
    const measure = () => {
      const top = list.getBoundingClientRect().top - parent.getBoundingClientRect().top + parent.scrollTop;
      setOffset((before) => (Math.abs(before - top) < 1 ? before : top));
    };
    measure();
    const observer = typeof ResizeObserver === "function" ? new ResizeObserver(measure) : null;
    observer?.observe(parent);
    return () => observer?.disconnect();
  }, []);

  const virtualizer = useVirtualizer({
    count: items.length,
    getScrollElement: () => scroller,
    estimateSize: () => estimatedHeight,
    getItemKey: (index) => itemKey(items[index]),
    overscan: 6,
    gap,
    scrollMargin: offset,
  });

  return (
    <div ref={listRef} className={className} data-testid={testId} role={role} data-windowed="true" style={{ display: "block", position: "relative", height: virtualizer.getTotalSize() }}>
      {virtualizer.getVirtualItems().map((row) => (
        <div
          key={row.key}
          data-index={row.index}
          ref={virtualizer.measureElement}
          className="windowed-row"
          style={{ position: "absolute", top: 0, left: 0, width: "100%", transform: `translateY(${row.start - offset}px)` }}
        >
          {renderItem(items[row.index])}
        </div>
      ))}
    </div>
  );
}
