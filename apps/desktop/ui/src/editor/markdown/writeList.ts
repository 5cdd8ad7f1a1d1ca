// Writes a changed list item by item. Items are paired with the items read; an untouched item keeps its lines byte
// for byte (only its number follows, in a list numbered one after another), a changed item writes its inside like a
// little note and gets each line's own indentation back, and a new item takes the marker, spacing and indentation
// of the item before it (or after it, at the top).

import type { Node as PmNode } from "@tiptap/pm/model";
import { pairBlocks, sameNode } from "./blockPairing";
import { withPrefixes, splitLines } from "./linePrefixes";
import { type ItemMarker, type ItemSource, type ListSource, readInside, readListSource } from "./listItems";
import type { ReadBlock, ReadSequence } from "./sourceRecord";
import type { NewSeparator, WriteContext } from "./writeBlocks";
import { insideSeparator, markerBefore, withoutEmptyText, writeNewItem } from "./writeNew";

type SequenceWriter = (context: WriteContext, sequence: ReadSequence, nodes: readonly PmNode[], fresh: NewSeparator) => string;

const childrenOf = (node: PmNode) => {
  const children: PmNode[] = [];
  node.forEach((child) => children.push(child));
  return children;
};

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

/** An item kept as written, with its number made `index`'s when the list counts its items. */
function keptItem(list: ListSource, item: ItemSource, node: PmNode, index: number, start: number): string {
  const marker = markerText(list, item.marker, node, index, start);
  return marker + item.source.slice(item.prefixes[0].length);
}

/**
 * A changed item: its inside written against the inside read, its lines given back their indentation; null when its
 * inside cannot be read as the item's blocks.
 */
function changedItem(context: WriteContext, list: ListSource, item: ItemSource, node: PmNode, index: number, start: number, write: SequenceWriter): string | null {
  const read = readInside(context.editor, context.env, item);
  if (!read) return null;
  const inside = withoutEmptyText(node, write(context, read, childrenOf(node), insideSeparator(isTight(list))));
  return withPrefixes(item, inside, { first: markerBefore(markerText(list, item.marker, node, index, start), inside), usual: item.indentation, blank: "", indentLikeAbove: true });
}

/** A new item in the form of `like`, its neighbour. */
function newItem(context: WriteContext, list: ListSource, like: ItemSource, node: PmNode, index: number, start: number): string {
  const marker = markerText(list, { ...like.marker, box: node.type.name === "taskItem" ? like.marker.box : "" }, node, index, start);
  return writeNewItem(context, node, marker, like.indentation, isTight(list));
}

/** No empty line between any two items. */
function isTight(list: ListSource): boolean {
  return list.separators.every((separator) => splitLines(separator).length <= 2);
}

/** The separator most items of the list are set apart by. */
function usualSeparator(list: ListSource): string {
  return list.separators[0] ?? "\n";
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
  const used = new Set(paired.flatMap((pair) => (pair.kind === "kept" ? [pair.read] : pair.kind === "changed" ? pair.reads : [])));
  context.moved.items.push(...list.items.filter((_, i) => !used.has(i)));
  const texts: { text: string; read?: number }[] = [];
  for (const [index, pair] of paired.entries()) {
    if (pair.kind === "kept") {
      texts.push({ text: keptItem(list, list.items[pair.read], pair.node, index, start), read: pair.read });
    } else if (pair.kind === "changed") {
      const at = pair.reads[0];
      const text = changedItem(context, list, list.items[at], pair.node, index, start, write);
      if (text === null) return null;
      texts.push({ text, read: at });
    } else {
      const before = texts.length > 0 ? texts[texts.length - 1].read : undefined;
      const like = list.items[before ?? 0];
      texts.push({ text: newItem(context, list, like, pair.node, index, start) });
    }
  }
  let out = "";
  texts.forEach((item, i) => {
    if (i > 0) {
      const before = texts[i - 1].read;
      if (before !== undefined && item.read !== undefined && item.read > before) out += list.separators[item.read - 1];
      else if (before !== undefined) out += list.separators[before] ?? list.separators[before - 1] ?? usualSeparator(list);
      else if (item.read !== undefined) out += list.separators[item.read - 1] ?? usualSeparator(list);
      else out += usualSeparator(list);
    }
    out += item.text;
  });
  return out;
}
