// The markers a note was written with: the bullet of a list, the delimiter of a numbered list and the character of
// emphasis. They are attributes of their nodes and marks, so a block written again keeps them, and they travel with
// what is copied or cut inside the field; what the user makes new gets the field's own markers ("-", ".", "*" and
// "**").

import { Extension } from "@tiptap/core";
import { MARKER_ATTRIBUTE } from "./markdownReader";

function markerAttribute(name: string, fallback: string, allowed: string[]) {
  return {
    default: fallback,
    parseHTML: (el: HTMLElement) => {
      const marker = el.getAttribute(MARKER_ATTRIBUTE);
      return marker !== null && allowed.includes(marker) ? marker : fallback;
    },
    renderHTML: (attributes: Record<string, unknown>) => ({ [MARKER_ATTRIBUTE]: attributes[name] }),
  };
}

export const BULLET_MARKERS = ["-", "*", "+"];

export const MarkerAttributes = Extension.create({
  name: "markerAttributes",
  addGlobalAttributes() {
    return [
      { types: ["bulletList", "taskList"], attributes: { marker: markerAttribute("marker", "-", BULLET_MARKERS) } },
      { types: ["orderedList"], attributes: { delimiter: markerAttribute("delimiter", ".", [".", ")"]) } },
      { types: ["italic"], attributes: { marker: markerAttribute("marker", "*", ["*", "_"]) } },
      { types: ["bold"], attributes: { marker: markerAttribute("marker", "**", ["**", "__"]) } },
    ];
  },
});
