// Writes a sequence of the field's blocks (a note's, or a container's inside) as markdown, changing only what the
// user changed. The blocks are paired with the ones read (`pairBlocks`): a block as it was read writes its source
// text; a changed one has its change laid into its source (a list item by item, a quote through its inside,
// anything else by `spliceChange`), checked by reading the result back; blocks that a join made one keep their texts
// side by side when that reads back right; a block that was not read there is written by `writeNew`. What goes
// between them is decided by `joinPlaced`.

import { Fragment, type Node as PmNode } from "@tiptap/pm/model";
import { isListNode, isQuoteNode } from "./blockKinds";
import { pairBlocks, sameNode, unpairedReads } from "./blockPairing";
import { movedBlockText } from "./movedPieces";
import { readsBackAs } from "./readBack";
import { joinPlaced } from "./separators";
import type { ReadBlock, ReadSequence } from "./sourceRecord";
import { alignToSource, spliceChange } from "./sourceSplice";
import type { NewSeparator, Placed, WriteContext } from "./writeContext";
import { writeList } from "./writeList";
import { writeNew } from "./writeNew";
import { writeQuote } from "./writeQuote";

/**
 * A paragraph's text without white space before it: markdown keeps none (so it reads back the same), and in a list
 * item it would move where the item's inside begins (Enter after a sentence leaves the space before the next one).
 */
const withoutLeadingSpace = (node: PmNode, text: string) => (node.type.name === "paragraph" ? text.replace(/^[ \t]+/, "") : text);

/** A character no note holds, put where the caret is to find the caret in a block's writing. */
const CARET_MARK = "\uE000";

/**
 * Where the caret stands in `changed`, the field's writing of `node`, when it is in that block: typing ends at the
 * caret, which tells between places of a change that the text alone cannot (a word typed at the end of a line or at
 * the start of the next one). Undefined when the caret is elsewhere or its place in the writing is not plain.
 */
function caretIn(context: WriteContext, node: PmNode, changed: string): number | undefined {
  const { selection } = context.editor.state;
  const $head = selection.$head;
  if (!selection.empty || $head.parent !== node || changed.includes(CARET_MARK)) return undefined;
  const at = $head.parentOffset;
  const mark = node.type.schema.text(CARET_MARK, $head.marks());
  const marked = context.fieldWriter.write(node.copy(node.content.cut(0, at).append(Fragment.from(mark)).append(node.content.cut(at))));
  const offset = marked.indexOf(CARET_MARK);
  return offset !== -1 && marked.slice(0, offset) + marked.slice(offset + CARET_MARK.length) === changed ? offset : undefined;
}

/**
 * A changed block's source with the change laid in, when that reads back as the block; the field's writing when the
 * field writes the block as it was read anyway; null when neither holds.
 */
function splicedSource(context: WriteContext, read: ReadBlock, node: PmNode): string | null {
  const writer = context.fieldWriter;
  const changed = writer.write(node);
  if (read.written === undefined) {
    read.written = writer.write(read.node);
    read.alignment = read.written === read.source ? null : alignToSource(read.written, read.source);
  }
  if (read.written === read.source) return changed;
  if (!read.alignment) return null;
  const caret = caretIn(context, node, changed);
  // Once the caret has left the block, what was typed stays where the caret placed it until the block changes again.
  if (caret === undefined && read.placedByCaret?.changed === changed) return read.placedByCaret.text;
  const spliced = withoutLeadingSpace(node, spliceChange(read.source, read.alignment, read.written, changed, caret));
  if (!readsBackAs(context.editor, context.env, spliced, node)) return null;
  if (caret !== undefined) read.placedByCaret = { changed, text: spliced };
  return spliced;
}

/**
 * A block that stands where `read` stood, changed: written item by item or through its inside, else with its change
 * laid into its source, whichever reads back as the block. When none does (emphasis that markdown cannot close where
 * an edit put it), the writing that keeps most of the source: item by item or through its inside, else the field's.
 */
function writeChanged(context: WriteContext, read: ReadBlock, node: PmNode): string {
  // A block that is one that left its place (an item's text pulled out with Shift+Tab lands where other text stood).
  const moved = movedBlockText(context, node);
  if (moved !== undefined) return moved;
  if (read.node.type !== node.type) return writeNew(context, node);
  const nested = isListNode(node) ? writeList(context, read, node, writeSequence) : isQuoteNode(node) ? writeQuote(context, read, node, writeSequence) : null;
  if (nested !== null && readsBackAs(context.editor, context.env, nested, node)) return nested;
  return splicedSource(context, read, node) ?? nested ?? context.fieldWriter.write(node);
}

/**
 * A block made of `reads` (several when the user joined them), now `node`: the read blocks' texts side by side when
 * that reads back right (then it stands for all of them), else the first one's text with the change laid in. When
 * neither reads back as the block, the texts side by side, which change the least.
 */
function writeFrom(context: WriteContext, reads: ReadBlock[], node: PmNode): { text: string; joined: boolean } {
  const joined = reads.map((read) => read.source).join("");
  if (reads.length > 1 && readsBackAs(context.editor, context.env, joined, node)) return { text: joined, joined: true };
  // The blocks joined into the first one left their place: a block made of one of them again keeps its text.
  context.moved.blocks.push(...reads.slice(1));
  const text = writeChanged(context, reads[0], node);
  if (reads.length > 1 && !readsBackAs(context.editor, context.env, text, node)) {
    // Written side by side after all: the blocks joined stand here, not elsewhere.
    context.moved.blocks = context.moved.blocks.filter((block) => !reads.includes(block));
    return { text: joined, joined: true };
  }
  return { text, joined: false };
}

/** The current blocks laid out against the read ones. */
export function placeBlocks(context: WriteContext, sequence: ReadSequence, nodes: readonly PmNode[]): Placed[] {
  const pairs = pairBlocks(
    sequence.blocks.map((b) => b.node),
    nodes,
    sameNode(context.matches),
  );
  context.moved.blocks.push(...unpairedReads(pairs, sequence.blocks));
  return pairs.map((paired): Placed => {
    if (paired.kind === "same") return { text: sequence.blocks[paired.read].source, node: paired.node, first: paired.read, last: paired.read };
    if (paired.kind === "new") return { text: writeNew(context, paired.node), node: paired.node };
    const { text, joined } = writeFrom(
      context,
      paired.reads.map((index) => sequence.blocks[index]),
      paired.node,
    );
    return { text, node: paired.node, first: paired.reads[0], last: joined ? paired.reads[paired.reads.length - 1] : paired.reads[0] };
  });
}

/** Blocks read as `sequence`, now `nodes`, as markdown. */
export function writeSequence(context: WriteContext, sequence: ReadSequence, nodes: readonly PmNode[], fresh: NewSeparator): string {
  return joinPlaced(sequence, placeBlocks(context, sequence, nodes), fresh);
}
