// A list whose cost follows what is on screen: a long list draws only the rows in and near the view of the
// scrolling area it sits in (the shell's view, say), and keeps the scroll height of the whole list. A short list
// is drawn whole, as plain rows.

import { measureElement, useVirtualizer } from "@tanstack/react-virtual";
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
  /**
   * Heights of rows measured when the list was drawn before, by key, kept by the caller and filled in here: a list
   * drawn again lays those rows out as they were, so a position kept in its scrolling area shows the same rows.
   */
  rowHeights?: Map<string, number>;
}

/** The nearest ancestor that scrolls vertically; the document's scrolling element when none does. */
function scrollingAncestor(element: HTMLElement | null): HTMLElement | null {
  for (let node = element?.parentElement ?? null; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === "auto" || overflow === "scroll") return node;
  }
  return (document.scrollingElement as HTMLElement | null) ?? null;
}

/** The top of an element's border box in the page's layout: where it is laid out, whatever transform or scroll
 *  position moves it on screen. */
function layoutTop(element: HTMLElement): number {
  let top = element.offsetTop;
  for (let holder = element.offsetParent as HTMLElement | null; holder; holder = holder.offsetParent as HTMLElement | null) {
    top += holder.offsetTop + holder.clientTop;
  }
  return top;
}

/**
 * How far below the top of its scrolling area's content the list starts. Read from layout, not from where the
 * list is drawn: a view fades in scaled, and on a list millions of pixels high that scale moves its top by tens of
 * thousands of pixels while it lasts, which would window the wrong rows for good.
 */
function offsetWithin(list: HTMLElement, scroller: HTMLElement): number {
  return layoutTop(list) - layoutTop(scroller) - scroller.clientTop;
}

/** The height of every row, as measured before or as estimated, with the gaps between them. */
function placeholderHeight<T>(items: readonly T[], itemKey: (item: T) => string, estimated: number, gap: number, rowHeights?: Map<string, number>): number {
  let height = Math.max(0, items.length - 1) * gap;
  for (const item of items) height += rowHeights?.get(itemKey(item)) ?? estimated;
  return height;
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

function Windowed<T>({ items, itemKey, renderItem, estimatedHeight, gap = 0, className, testId, role, rowHeights }: WindowedListProps<T>) {
  const listRef = useRef<HTMLDivElement>(null);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const [offset, setOffset] = useState(0);

  // Where the list starts inside its scrolling area: rows are placed from there. Measured again when the area
  // resizes and when what holds the list does (a header above it growing).
  useLayoutEffect(() => {
    const list = listRef.current;
    const parent = scrollingAncestor(list);
    setScroller(parent);
    if (!list || !parent) return;
    const measure = () => {
      const top = offsetWithin(list, parent);
      setOffset((before) => (Math.abs(before - top) < 1 ? before : top));
    };
    measure();
    const observer = typeof ResizeObserver === "function" ? new ResizeObserver(measure) : null;
    observer?.observe(parent);
    if (list.parentElement && list.parentElement !== parent) observer?.observe(list.parentElement);
    return () => observer?.disconnect();
  }, []);

  // The rows are placed from where the area stands when the list attaches to it: the shell puts a view's area back
  // where the user left it before the list knows its area, and a list that started from its top would scroll the
  // area back there. Until then the list only keeps the height of all its rows, so that place can be reached.
  const virtualizer = useVirtualizer({
    count: items.length,
    getScrollElement: () => scroller,
    enabled: scroller !== null,
    initialOffset: () => scroller?.scrollTop ?? 0,
    estimateSize: (index) => rowHeights?.get(itemKey(items[index])) ?? estimatedHeight,
    measureElement: (element, entry, instance) => {
      const height = measureElement(element, entry, instance);
      const item = items[Number(element.getAttribute("data-index"))];
      if (rowHeights && item !== undefined) rowHeights.set(itemKey(item), height);
      return height;
    },
    getItemKey: (index) => itemKey(items[index]),
    overscan: 6,
    gap,
    scrollMargin: offset,
  });
  const height = scroller ? virtualizer.getTotalSize() : placeholderHeight(items, itemKey, estimatedHeight, gap, rowHeights);

  return (
    <div ref={listRef} className={className} data-testid={testId} role={role} data-windowed="true" style={{ display: "block", position: "relative", height }}>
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
