// Reads a note into the field's document and keeps the record of what each top-level block was read from.

import type { Editor } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";
import type { ReadNote } from "./blockSegments";
import { readBlocks } from "./readBlocks";
import { type ReadSequence, keepSourceRecord } from "./sourceRecord";

/** The blocks of `text` (a note, or the inside of a list item) with the exact text of each and around them. */
export function readSequence(editor: Editor, text: string, env?: Record<string, unknown>): { note: ReadNote; sequence: ReadSequence } {
  const { note, blocks } = readBlocks(editor, text, env);
  const segments = blocks.map((b) => b.segment);
  return {
    note,
    sequence: {
      blocks: blocks.map((b) => ({ node: b.node, source: text.slice(b.segment.from, b.segment.to) })),
      lead: text.slice(0, segments[0]?.from ?? text.length),
      separators: segments.slice(1).map((segment, i) => text.slice(segments[i].to, segment.from)),
      trail: segments.length > 0 ? text.slice(segments[segments.length - 1].to) : "",
    },
  };
}

export function readDoc(editor: Editor, text: string): PmNode {
  const { note, sequence } = readSequence(editor, text);
  keepSourceRecord(editor, { ...sequence, text, env: note.env, matches: new WeakMap() });
  const { schema } = editor;
  const nodes = sequence.blocks.length > 0 ? sequence.blocks.map((b) => b.node) : [schema.nodes.paragraph.create()];
  return schema.topNodeType.create(null, nodes);
}
