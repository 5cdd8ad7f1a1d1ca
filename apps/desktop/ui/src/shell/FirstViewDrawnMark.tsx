// Puts "velmora-first-view" on the page's performance timeline once, in the frame that first draws a view's own
// content (not the shell around it, nor a placeholder while the view's code arrives): where the benchmark's
// "open → first view" ends.

import { useLayoutEffect } from "react";

export const FIRST_VIEW_MARK = "velmora-first-view";

/** Rendered beside a view inside its Suspense boundary, so it is committed together with the view's content. */
export function FirstViewDrawnMark() {
  useLayoutEffect(() => {
    if (typeof performance === "undefined" || typeof performance.mark !== "function") return;
    if (performance.getEntriesByName(FIRST_VIEW_MARK).length > 0) return;
    // The content is in the page now; the next frame is the one that draws it.
    const frame = requestAnimationFrame(() => {
      if (performance.getEntriesByName(FIRST_VIEW_MARK).length === 0) performance.mark(FIRST_VIEW_MARK);
    });
    return () => cancelAnimationFrame(frame);
  }, []);
  return null;
}
