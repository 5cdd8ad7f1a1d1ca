// Writes blocks of the field as markdown, changing only what the user changed. The blocks are paired with the ones
// read (`pairBlocks`): a block as it was read writes its source text; a changed one has its change laid into its
// source (a list item by item, a quote through its inside, anything else by `spliceChange`), checked by reading the
// result back; blocks that a join made one keep their texts side by side when that reads back right; a new block is
// written by the field, or keeps its text when it is a read block moved elsewhere. Separators between blocks that
// were neighbours stay as they were.

import type { Node as PmNode } from "@tiptap/pm/model";
import { pairBlocks, sameNode } from "./blockPairing";
import { readsBackAs } from "./readBack";
import type { ReadBlock, ReadSequence } from "./sourceRecord";
import { alignToSource, spliceChange } from "./sourceSplice";
import { isQuoteNode, writeQuote } from "./blockQuotes";
import { writeList } from "./writeList";
import { movedBlockText } from "./movedPieces";
import { type NewWriting, isListNode, writeNew } from "./writeNew";

export interface WriteContext extends NewWriting {
  /** Current nodes already found equal to a read block's node (nodes of unchanged blocks live on across edits). */
  matches: WeakMap<PmNode, PmNode>;
}

/** What goes between two blocks that were not neighbours when read: `before` and `after` are the blocks. */
export type NewSeparator = (before: PmNode, after: PmNode) => string;

export interface Placed {
  text: string;
  node: PmNode;
  /** The first and last read block this one stands for, when it stands for any. */
  first?: number;
  last?: number;
}

/**
 * A paragraph's text without white space before it: markdown keeps none (so it reads back the same), and in a list
 * item it would move where the item's inside begins (Enter after a sentence leaves the space before the next one).
 */
const withoutLeadingSpace = (node: PmNode, text: string) => (node.type.name === "paragraph" ? text.replace(/^[ \t]+/, "") : text);

/** A changed block: its change laid into its source when that reads back right, else the field's writing. */
function writeSpliced(context: WriteContext, read: ReadBlock, node: PmNode): string {
  const writer = context.writer;
  const changed = writer.write(node);
  if (read.written === undefined) {
    read.written = writer.write(read.node);
    read.alignment = read.written === read.source ? null : alignToSource(read.written, read.source);
  }
  if (read.written === read.source || !read.alignment) return changed;
  const spliced = withoutLeadingSpace(node, spliceChange(read.source, read.alignment, read.written, changed));
  return readsBackAs(context.editor, context.env, spliced, node) ? spliced : changed;
}

/** A block that stands where `read` stood, changed. */
export function writeChanged(context: WriteContext, read: ReadBlock, node: PmNode): string {
  // A block that is one that left its place (an item's text pulled out with Shift+Tab lands where other text stood).
  const moved = movedBlockText(context.editor, context.env, context.moved, node);
  if (moved !== undefined) return moved;
  if (read.node.type !== node.type) return writeNew(context, node);
  const nested = isListNode(node) ? writeList(context, read, node, writeSequence) : isQuoteNode(node) ? writeQuote(context, read, node, writeSequence) : null;
  if (nested !== null && readsBackAs(context.editor, context.env, nested, node)) return nested;
  return writeSpliced(context, read, node);
}

/**
 * A block made of `reads` (several when the user joined them), now `node`: the read blocks' texts side by side when
 * that reads back right (then it stands for all of them), else the first one's text with the change laid in.
 */
function writeFrom(context: WriteContext, reads: ReadBlock[], node: PmNode): { text: string; joined: boolean } {
  if (reads.length > 1) {
    const joined = reads.map((read) => read.source).join("");
    if (readsBackAs(context.editor, context.env, joined, node)) return { text: joined, joined: true };
  }
  // The blocks joined into the first one left their place: a block made of one of them again keeps its text.
  context.moved.blocks.push(...reads.slice(1));
  return { text: writeChanged(context, reads[0], node), joined: false };
}

/** The current blocks laid out against the read ones. */
export function placeBlocks(context: WriteContext, sequence: ReadSequence, nodes: readonly PmNode[]): Placed[] {
  const pairs = pairBlocks(
    sequence.blocks.map((b) => b.node),
    nodes,
    sameNode(context.matches),
  );
  const used = new Set(pairs.flatMap((paired) => (paired.kind === "kept" ? [paired.read] : paired.kind === "changed" ? paired.reads : [])));
  context.moved.blocks.push(...sequence.blocks.filter((_, i) => !used.has(i)));
  return pairs.map((paired): Placed => {
    if (paired.kind === "kept") return { text: sequence.blocks[paired.read].source, node: paired.node, first: paired.read, last: paired.read };
    if (paired.kind === "new") return { text: writeNew(context, paired.node), node: paired.node };
    const { text, joined } = writeFrom(
      context,
      paired.reads.map((index) => sequence.blocks[index]),
      paired.node,
    );
    return { text, node: paired.node, first: paired.reads[0], last: joined ? paired.reads[paired.reads.length - 1] : paired.reads[0] };
  });
}

/** A separator that sets blocks apart by itself: it holds an empty line. */
const holdsEmptyLine = (separator: string | undefined) => separator !== undefined && /(\r\n?|\n)[ \t]*(\r\n?|\n)/.test(separator);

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

/** Blocks read as `sequence`, now `nodes`, as markdown. */
export function writeSequence(context: WriteContext, sequence: ReadSequence, nodes: readonly PmNode[], fresh: NewSeparator): string {
  return joinPlaced(sequence, placeBlocks(context, sequence, nodes), fresh);
}
