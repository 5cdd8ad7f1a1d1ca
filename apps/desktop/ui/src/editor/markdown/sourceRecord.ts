// What the field read: the note's text and, for each top-level block, the node it became and the exact text it came
// from, with the separators between blocks. Kept per editor, so the blocks the user leaves alone are written back as
// they were read.

import { type Editor, Extension } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";
import { type BlockWriter, createBlockWriter } from "./blockWriter";
import type { QuoteSource } from "./blockQuotes";
import type { ListSource } from "./listItems";
import type { Alignment } from "./sourceSplice";

export interface ReadBlock {
  node: PmNode;
  source: string;
  /** Filled on the block's first change: the field's own writing of `node` and its alignment with `source`. */
  written?: string;
  alignment?: Alignment | null;
  /** Filled on a list's first change: its items as written, or null when they cannot be told apart. */
  list?: ListSource | null;
  /** Filled on a quote's first change: its lines' marks and its inside. */
  quote?: QuoteSource;
}

/** Blocks read from one text (a note, or the inside of a list item) with what stands around and between them. */
export interface ReadSequence {
  blocks: ReadBlock[];
  /** Text before the first block, between blocks (one fewer than blocks) and after the last. */
  lead: string;
  separators: string[];
  trail: string;
}

export interface SourceRecord extends ReadSequence {
  text: string;
  /** The parser's environment of the whole note (link reference definitions), for reading a changed block alone. */
  env: Record<string, unknown>;
  /** Current nodes already found equal to a read block's node (nodes of unchanged blocks live on across edits). */
  matches: WeakMap<PmNode, PmNode>;
}

interface SourceStorage {
  record: SourceRecord | null;
  writer: BlockWriter | null;
}

export const SourceKeeping = Extension.create<Record<string, never>, SourceStorage>({
  name: "sourceKeeping",
  addStorage() {
    return { record: null, writer: null };
  },
});

function storage(editor: Editor): SourceStorage | undefined {
  return (editor.storage as unknown as { sourceKeeping?: SourceStorage }).sourceKeeping;
}

export function sourceRecord(editor: Editor): SourceRecord | null {
  return storage(editor)?.record ?? null;
}

export function keepSourceRecord(editor: Editor, record: SourceRecord): void {
  const kept = storage(editor);
  if (kept) kept.record = record;
}

/** The editor's writer of new and changed blocks, made on first use. */
export function keptWriter(editor: Editor): BlockWriter {
  const kept = storage(editor);
  if (!kept) return createBlockWriter(editor);
  kept.writer ??= createBlockWriter(editor);
  return kept.writer;
}
