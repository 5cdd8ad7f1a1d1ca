// Content set from outside must not move what the user sees. When a transaction replaces the field's content,
// ProseMirror keeps the line that was at the top of the field in its place on screen by scrolling every scrolling
// area around the field: loading a long note into an empty field scrolled its view to the note's end (the starter
// Quick Reference opened at its bottom, title out of view).

import type { Editor } from "@tiptap/core";

/** The field's element once the editor is in the page; null before (tiptap refuses to hand it out then). */
export function mountedDom(editor: Editor): Element | null {
  try {
    return editor.view.dom;
  } catch {
    return null;
  }
}

/** Runs `change`, then scrolls every scrolling area around `element` back to where it stood before. */
export function keepingScroll(element: Element | null, change: () => void): void {
  const kept: [Element, number, number][] = [];
  for (let node = element?.parentElement ?? null; node; node = node.parentElement) kept.push([node, node.scrollTop, node.scrollLeft]);
  const page = document.scrollingElement;
  if (page && !kept.some(([node]) => node === page)) kept.push([page, page.scrollTop, page.scrollLeft]);
  try {
    change();
  } finally {
    for (const [node, top, left] of kept) {
      if (node.scrollTop !== top) node.scrollTop = top;
      if (node.scrollLeft !== left) node.scrollLeft = left;
    }
  }
}
