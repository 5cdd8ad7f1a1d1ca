// Blocks and items the field holds that were not read where they stand: each is the text of an equal one that left
// its place (`movedPieces`), else the field's own writing; a new list is written item by item, so that its items
// that were moved keep their text too.

import type { Node as PmNode } from "@tiptap/pm/model";
import { EMPTY_PARAGRAPH_HTML } from "../markdownParagraph";
import { childrenOf, isListNode } from "./blockKinds";
import { splitLines } from "./lines";
import { movedBlockText, movedItem } from "./movedPieces";
import { betweenNewItems, insideItem } from "./separators";
import type { WriteContext } from "./writeContext";

/** An item's inside as written, without an empty text: an empty item is its marker alone. */
export function withoutEmptyText(node: PmNode, inside: string): string {
  const text = node.firstChild;
  const empty = text?.type.name === "paragraph" && text.content.size === 0;
  return empty && inside.startsWith(EMPTY_PARAGRAPH_HTML) ? inside.slice(EMPTY_PARAGRAPH_HTML.length) : inside;
}

/** The marker of an item's first line, without the space after it when nothing follows on the line. */
export const markerBefore = (marker: string, inside: string) => (splitLines(inside)[0].text === "" ? marker.trimEnd() : marker);

/**
 * A new item with `marker` on its first line and `indentation` on the others: the inside of an equal item that left
 * its place, else its blocks one by one.
 */
export function writeNewItem(context: WriteContext, node: PmNode, marker: string, indentation: string, tight: boolean): string {
  let inside = movedItem(context, node)?.insideText;
  if (inside === undefined) {
    const separate = insideItem(tight);
    const children = childrenOf(node);
    inside = withoutEmptyText(node, children.map((child, i) => (i > 0 ? separate(children[i - 1], child) : "") + writeNew(context, child)).join(""));
  }
  const first = markerBefore(marker, inside);
  return splitLines(inside)
    .map((line, i) => (i === 0 ? first : line.text === "" ? "" : indentation) + line.text + line.end)
    .join("");
}

/** A new list in the field's own form, item by item. */
function writeNewList(context: WriteContext, node: PmNode): string {
  const start: number = typeof node.attrs.start === "number" ? node.attrs.start : 1;
  const width = String(start + node.childCount - 1).length;
  const tight = node.attrs.tight !== false;
  return childrenOf(node)
    .map((item, i) => {
      const box = item.type.name === "taskItem" ? (item.attrs.checked === true ? "[x] " : "[ ] ") : "";
      const bullet = node.type.name === "orderedList" ? `${String(start + i).padStart(width)}${node.attrs.delimiter ?? "."}` : (node.attrs.marker ?? "-");
      return writeNewItem(context, item, `${bullet} ${box}`, " ".repeat(bullet.length + 1), tight);
    })
    .join(betweenNewItems(tight));
}

/** A block that was not read where it stands. */
export function writeNew(context: WriteContext, node: PmNode): string {
  const moved = movedBlockText(context, node);
  if (moved !== undefined) return moved;
  return isListNode(node) ? writeNewList(context, node) : context.fieldWriter.write(node);
}
