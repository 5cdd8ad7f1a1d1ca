// What every part of writing a note shares while the field writes it.

import type { Editor } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";
import type { FieldWriter } from "./fieldWriter";
import type { ItemSource, ReadBlock, ReadSequence } from "./sourceRecord";

/**
 * What left its place while a note is written: read blocks that no block stands for any more, and list items that
 * left their list. Filled as the writing finds them (see `movedPieces`).
 */
export interface MovedPieces {
  blocks: ReadBlock[];
  items: ItemSource[];
}

export interface WriteContext {
  editor: Editor;
  /** The parser's environment of the whole note (link reference definitions), for reading a block alone. */
  env: Record<string, unknown>;
  /** Current nodes already found equal to a read block's node (nodes of unchanged blocks live on across edits). */
  matches: WeakMap<PmNode, PmNode>;
  /** The field's own writing of a block, for what has no text read. */
  fieldWriter: FieldWriter;
  moved: MovedPieces;
}

/** What goes between two blocks that were not neighbours when read: `before` and `after` are the blocks. */
export type NewSeparator = (before: PmNode, after: PmNode) => string;

/** Writes blocks read as `sequence`, now `nodes`; handed to the writers of containers, which write their inside so. */
export type SequenceWriter = (context: WriteContext, sequence: ReadSequence, nodes: readonly PmNode[], fresh: NewSeparator) => string;

/** A block as it will be written, with the read blocks it stands for. */
export interface Placed {
  text: string;
  node: PmNode;
  /** The first and last read block this one stands for, when it stands for any. */
  first?: number;
  last?: number;
}
