// The markers a note was written with: the bullet of a list, the delimiter of a numbered list and the character of
// emphasis. They are attributes of their nodes and marks, so a block written again keeps them; what the user makes
// new gets the field's own markers ("-", ".", "*" and "**").

import { Extension } from "@tiptap/core";
import { MARKER_ATTRIBUTE } from "./markdownReader";

function markerAttribute(fallback: string, allowed: string[]) {
  return {
    default: fallback,
    rendered: false,
    parseHTML: (el: HTMLElement) => {
      const marker = el.getAttribute(MARKER_ATTRIBUTE);
      return marker !== null && allowed.includes(marker) ? marker : fallback;
    },
  };
}

export const BULLET_MARKERS = ["-", "*", "+"];

export const MarkerAttributes = Extension.create({
  name: "markerAttributes",
  addGlobalAttributes() {
    return [
      { types: ["bulletList", "taskList"], attributes: { marker: markerAttribute("-", BULLET_MARKERS) } },
      { types: ["orderedList"], attributes: { delimiter: markerAttribute(".", [".", ")"]) } },
      { types: ["italic"], attributes: { marker: markerAttribute("*", ["*", "_"]) } },
      { types: ["bold"], attributes: { marker: markerAttribute("**", ["**", "__"]) } },
    ];
  },
});
