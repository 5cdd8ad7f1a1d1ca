// What the field read: the note's text and, for each top-level block, the node it became and the exact text it came
// from, with the separators between blocks; and, made on a block's first change, what is known of its text (a list's
// items, a quote's lines, a container's inside read as blocks). Held per editor, so the blocks the user leaves alone
// are written back as they were read.

import { type Editor, Extension } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";
import type { Alignment } from "./sourceSplice";

export interface ReadBlock {
  node: PmNode;
  source: string;
  /** Filled on the block's first change: the field's own writing of `node` and its alignment with `source`. */
  written?: string;
  alignment?: Alignment | null;
  /** The block's last writing placed by the caret, and the field's writing it was for. */
  placedByCaret?: { changed: string; text: string };
  /** Filled on a list's first change: its items as written, or null when they cannot be told apart. */
  list?: ListSource | null;
  /** Filled on a quote's first change: its lines' marks and its inside. */
  quote?: QuoteSource;
}

/** Blocks read from one text (a note, or a container's inside) with what stands around and between them. */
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

/**
 * A container as written (a list item, a quote): blocks behind a prefix on each line. `prefixes` are what each line
 * gave up to the inside (a marker, indentation, a quote's ">"), `insideText` the lines without them.
 */
export interface ContainerSource {
  prefixes: string[];
  insideText: string;
  /** The inside read as blocks, made on the container's first change; null when they are not the container's. */
  inside?: ReadSequence | null;
}

/** The marker of an item's first line: `indent` + `bullet` (or `number` + `bullet` for ")" and ".") + `spacing` + `box`. */
export interface ItemMarker {
  indent: string;
  /** "-", "*" or "+"; the delimiter "." or ")" of a numbered item. */
  bullet: string;
  /** The number as written, for a numbered item. */
  number?: string;
  spacing: string;
  /** A checklist box with the space after it ("[ ] ", "[x]\t"), or empty. */
  box: string;
}

/** An item as written: its first line's prefix is its marker, the others' its indentation. */
export interface ItemSource extends ContainerSource {
  node: PmNode;
  source: string;
  marker: ItemMarker;
  /** The indentation a new line of the item takes. */
  indentation: string;
}

export interface ListSource {
  items: ItemSource[];
  /** What stands between two items: a line break, or more for a loose list. */
  separators: string[];
  /** The items are numbered one after another, so numbers follow an item added or removed. */
  counted: boolean;
}

/** A quote as written: each line's ">" with what stands around it. */
export interface QuoteSource extends ContainerSource {
  /** The prefix of the quote's lines, and of its empty lines. */
  usual: string;
  blank: string;
}

export const SourceRecordStorage = Extension.create<Record<string, never>, { record: SourceRecord | null }>({
  name: "sourceRecord",
  addStorage() {
    return { record: null };
  },
});

function storage(editor: Editor): { record: SourceRecord | null } | undefined {
  return (editor.storage as unknown as { sourceRecord?: { record: SourceRecord | null } }).sourceRecord;
}

export function sourceRecord(editor: Editor): SourceRecord | null {
  return storage(editor)?.record ?? null;
}

export function setSourceRecord(editor: Editor, record: SourceRecord): void {
  const stored = storage(editor);
  if (stored) stored.record = record;
}
