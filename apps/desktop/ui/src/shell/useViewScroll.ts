// Where the view area stood in each view. A view that shows one item (an editor) opens at its top; a view of its
// own (a list, a dashboard) opens where the user left it, so coming back from a note to a long list finds the
// list as it was. The area is one element for every view: without this, a view took over the scroll position of
// the one before (an editor opened part-way down, a list at its top).

import { useCallback, useLayoutEffect, useRef, type RefObject } from "react";

/**
 * Keeps `area`'s scroll position per view: `itemId` is the id of the item the view shows (null for a view of its
 * own). Answers the handler for the area's scroll events.
 */
export function useViewScroll(area: RefObject<HTMLElement | null>, view: string, itemId: string | null): () => void {
  const left = useRef(new Map<string, number>());
  const place = itemId === null ? view : null;
  const shown = useRef(place);

  // Before the new view is painted.
  useLayoutEffect(() => {
    shown.current = place;
    const element = area.current;
    if (element) element.scrollTop = place === null ? 0 : (left.current.get(place) ?? 0);
  }, [area, place, itemId]);

  // Kept as the user scrolls: by the time a new view is drawn the old one's position is gone.
  return useCallback(() => {
    const element = area.current;
    if (element && shown.current !== null) left.current.set(shown.current, element.scrollTop);
  }, [area]);
}
