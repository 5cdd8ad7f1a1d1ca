// What goes between blocks as the field writes them: between blocks that were neighbours when read, the text read
// between them; between blocks that were not, the separator read nearby that sets blocks apart, or a new one that
// suits where they stand (a note, a quote, a list item, a list).

import type { Node as PmNode } from "@tiptap/pm/model";
import { isListNode } from "./blockKinds";
import { isBlank, splitLines } from "./lines";
import type { ListSource, ReadSequence } from "./sourceRecord";
import type { NewSeparator, Placed } from "./writeContext";

/** Between two blocks of a note or a quote that were not neighbours: an empty line. */
export const BLOCK_SEPARATOR = "\n\n";
export const betweenBlocks: NewSeparator = () => BLOCK_SEPARATOR;

/**
 * Between blocks inside a list item: in a tight list a nested list follows its paragraph on the next line (an empty
 * line would loosen the list); anything else is set apart by an empty line.
 */
export function insideItem(tight: boolean): NewSeparator {
  return (before: PmNode, after: PmNode) => (tight && (isListNode(before) || isListNode(after)) ? "\n" : "\n\n");
}

/** Between the items of a list the field writes itself. */
export const betweenNewItems = (tight: boolean) => (tight ? "\n" : "\n\n");

/** A separator that sets blocks apart by itself: it holds an empty line. */
export function holdsEmptyLine(separator: string | undefined): boolean {
  return separator !== undefined && splitLines(separator).slice(1, -1).some((line) => isBlank(line.text));
}

/** No empty line between any two items. */
export const isTight = (list: ListSource) => !list.separators.some(holdsEmptyLine);

/**
 * The placed blocks joined. Two blocks that were neighbours keep the separator read between them. A block after a
 * gap (blocks removed, or new ones put in, since the last read block) takes the separator read before it or, failing
 * that, the one read after that last block, when it holds an empty line: a single line break set blocks apart only
 * next to the block it followed (a heading's underline, a fence), and elsewhere it would join two paragraphs. Any
 * other pair gets `fresh`.
 */
export function joinPlaced(sequence: ReadSequence, placed: readonly Placed[], fresh: NewSeparator): string {
  let out = sequence.lead;
  let lastRead: number | undefined;
  placed.forEach((block, i) => {
    if (i > 0) {
      const before = placed[i - 1];
      const first = block.first;
      let separator: string | undefined;
      if (first !== undefined && before.last !== undefined && first === before.last + 1) separator = sequence.separators[first - 1];
      else if (first !== undefined && first > (lastRead ?? 0)) {
        separator = [sequence.separators[first - 1], lastRead === undefined ? undefined : sequence.separators[lastRead]].find(holdsEmptyLine);
      }
      out += separator ?? fresh(before.node, block.node);
    }
    out += block.text;
    if (block.last !== undefined) lastRead = block.last;
  });
  return out + sequence.trail;
}

/**
 * The items of a list joined: an item read after the one before it takes the separator read before it; an item
 * after a new one, or a new one, the separator read next to its neighbour, or the one most items are set apart by.
 */
export function joinItems(list: ListSource, items: readonly { text: string; read?: number }[]): string {
  const usual = list.separators[0] ?? "\n";
  let out = "";
  items.forEach((item, i) => {
    if (i > 0) {
      const before = items[i - 1].read;
      if (before !== undefined && item.read !== undefined && item.read > before) out += list.separators[item.read - 1];
      else if (before !== undefined) out += list.separators[before] ?? list.separators[before - 1] ?? usual;
      else if (item.read !== undefined) out += list.separators[item.read - 1] ?? usual;
      else out += usual;
    }
    out += item.text;
  });
  return out;
}
