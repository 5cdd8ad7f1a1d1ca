// Writes a changed list item by item. Items are paired with the items read; an item as it was read keeps its lines
// byte for byte (only its number follows, in a list numbered one after another), a changed item writes its inside
// like a little note and gets each line's own indentation back, and a new item takes the marker, spacing and
// indentation of the item before it (or after it, at the top).

import type { Node as PmNode } from "@tiptap/pm/model";
import { pairBlocks, sameNode, unpairedReads } from "./blockPairing";
import { childrenOf } from "./blockKinds";
import { withPrefixes, writeInside } from "./containerInside";
import { readListSource } from "./listItems";
import { insideItem, isTight, joinItems } from "./separators";
import type { ItemMarker, ItemSource, ListSource, ReadBlock } from "./sourceRecord";
import type { SequenceWriter, WriteContext } from "./writeContext";
import { markerBefore, withoutEmptyText, writeNewItem } from "./writeNew";

/** The list's items as read, made on the list's first change. */
function listSourceOf(context: WriteContext, read: ReadBlock): ListSource | null {
  if (read.list === undefined) read.list = readListSource(context.env, read.node, read.source);
  return read.list;
}

/** An item's first-line marker for `node` at place `index` of its list. */
function markerText(list: ListSource, marker: ItemMarker, node: PmNode, index: number, start: number): string {
  const number = marker.number === undefined ? "" : list.counted ? String(start + index) : marker.number;
  let box = marker.box;
  if (node.type.name === "taskItem") {
    const checked = node.attrs.checked === true;
    const wasChecked = /^\[[xX]\]/.test(box);
    if (box === "") box = checked ? "[x] " : "[ ] ";
    else if (checked !== wasChecked) box = (checked ? "[x]" : "[ ]") + box.slice(3);
  }
  return marker.indent + number + marker.bullet + marker.spacing + box;
}

/** An item as it was read, with its number made `index`'s when the list counts its items. */
function sameItem(list: ListSource, item: ItemSource, node: PmNode, index: number, start: number): string {
  const marker = markerText(list, item.marker, node, index, start);
  return marker + item.source.slice(item.prefixes[0].length);
}

/**
 * A changed item: its inside written against the inside read, its lines given back their indentation; null when its
 * inside cannot be read as the item's blocks.
 */
function changedItem(context: WriteContext, list: ListSource, item: ItemSource, node: PmNode, index: number, start: number, write: SequenceWriter): string | null {
  const written = writeInside(context, item, item.node, node, insideItem(isTight(list)), write);
  if (written === null) return null;
  const inside = withoutEmptyText(node, written);
  const marker = markerBefore(markerText(list, item.marker, node, index, start), inside);
  return withPrefixes(item, inside, { first: marker, usual: item.indentation, blank: "", indentLikeAbove: true });
}

/** A new item in the form of `like`, its neighbour. */
function newItem(context: WriteContext, list: ListSource, like: ItemSource, node: PmNode, index: number, start: number): string {
  const marker = markerText(list, { ...like.marker, box: node.type.name === "taskItem" ? like.marker.box : "" }, node, index, start);
  return writeNewItem(context, node, marker, like.indentation, isTight(list));
}

/** The list written item by item, or null when its items as written are not known. */
export function writeList(context: WriteContext, read: ReadBlock, node: PmNode, write: SequenceWriter): string | null {
  const list = listSourceOf(context, read);
  if (!list) return null;
  const start = typeof node.attrs.start === "number" ? node.attrs.start : Number(list.items[0].marker.number ?? 1);
  const paired = pairBlocks(
    list.items.map((item) => item.node),
    childrenOf(node),
    sameNode(context.matches),
  );
  // Items no item stands for any more left the list: one that turns up elsewhere keeps its text.
  context.moved.items.push(...unpairedReads(paired, list.items));
  const items: { text: string; read?: number }[] = [];
  for (const [index, pair] of paired.entries()) {
    if (pair.kind === "same") {
      items.push({ text: sameItem(list, list.items[pair.read], pair.node, index, start), read: pair.read });
    } else if (pair.kind === "changed") {
      const at = pair.reads[0];
      const text = changedItem(context, list, list.items[at], pair.node, index, start, write);
      if (text === null) return null;
      items.push({ text, read: at });
    } else {
      const before = items.length > 0 ? items[items.length - 1].read : undefined;
      items.push({ text: newItem(context, list, list.items[before ?? 0], pair.node, index, start) });
    }
  }
  return joinItems(list, items);
}
