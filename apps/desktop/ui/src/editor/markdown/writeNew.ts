// Blocks and items the field holds that were not read where they stand: each is the text of an equal one that left
// its place (see `movedPieces`), else the field's own writing; a new list is written item by item, so its items
// that were moved keep their text too.

import type { Editor } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";
import { EMPTY_PARAGRAPH_HTML } from "../markdownParagraph";
import type { BlockWriter } from "./blockWriter";
import { splitLines } from "./linePrefixes";
import { type MovedPieces, movedBlockText, movedItem } from "./movedPieces";

export interface NewWriting {
  editor: Editor;
  env: Record<string, unknown>;
  writer: BlockWriter;
  moved: MovedPieces;
}

const LIST_TYPES = new Set(["bulletList", "orderedList", "taskList"]);

export const isListNode = (node: PmNode) => LIST_TYPES.has(node.type.name);

const childrenOf = (node: PmNode) => {
  const children: PmNode[] = [];
  node.forEach((child) => children.push(child));
  return children;
};

/**
 * Between blocks inside an item: in a tight list a nested list follows its paragraph on the next line (an empty line
 * would loosen the list); anything else is set apart by an empty line.
 */
export function insideSeparator(tight: boolean): (before: PmNode, after: PmNode) => string {
  return (before, after) => (tight && (isListNode(before) || isListNode(after)) ? "\n" : "\n\n");
}

/** An item's inside as written, without an empty text: an empty item is its marker alone. */
export function withoutEmptyText(node: PmNode, inside: string): string {
  const text = node.firstChild;
  const empty = text?.type.name === "paragraph" && text.content.size === 0;
  return empty && inside.startsWith(EMPTY_PARAGRAPH_HTML) ? inside.slice(EMPTY_PARAGRAPH_HTML.length) : inside;
}

/** The marker of a first line, without the space after it when nothing follows on the line. */
export const markerBefore = (marker: string, inside: string) => (/^(\r\n?|\n|$)/.test(inside) ? marker.trimEnd() : marker);

/**
 * A new item with `marker` on its first line and `indentation` on the others: the inside of an equal item that left
 * its place, else its blocks one by one.
 */
export function writeNewItem(context: NewWriting, node: PmNode, marker: string, indentation: string, tight: boolean): string {
  let inside = movedItem(context.env, context.moved, node)?.insideText;
  if (inside === undefined) {
    const separate = insideSeparator(tight);
    const children = childrenOf(node);
    inside = "";
    children.forEach((child, i) => {
      if (i > 0) inside += separate(children[i - 1], child);
      inside += writeNew(context, child);
    });
    inside = withoutEmptyText(node, inside);
  }
  const first = markerBefore(marker, inside);
  return splitLines(inside)
    .map((line, i) => (i === 0 ? first : line.text === "" ? "" : indentation) + line.text + line.end)
    .join("");
}

/** A new list in the field's own form, item by item. */
function writeNewList(context: NewWriting, node: PmNode): string {
  const start: number = typeof node.attrs.start === "number" ? node.attrs.start : 1;
  const width = String(start + node.childCount - 1).length;
  const tight = node.attrs.tight !== false;
  return childrenOf(node)
    .map((item, i) => {
      const box = item.type.name === "taskItem" ? (item.attrs.checked === true ? "[x] " : "[ ] ") : "";
      const bullet = node.type.name === "orderedList" ? `${String(start + i).padStart(width)}${node.attrs.delimiter ?? "."}` : (node.attrs.marker ?? "-");
      return writeNewItem(context, item, `${bullet} ${box}`, " ".repeat(bullet.length + 1), tight);
    })
    .join(tight ? "\n" : "\n\n");
}

/** A block that was not read where it stands. */
export function writeNew(context: NewWriting, node: PmNode): string {
  const moved = movedBlockText(context.editor, context.env, context.moved, node);
  if (moved !== undefined) return moved;
  return isListNode(node) ? writeNewList(context, node) : context.writer.write(node);
}
