// Reads a note into the field's document and keeps the record of what each top-level block was read from.

import type { Editor } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";
import { readBlocks } from "./readBlocks";
import { keepSourceRecord } from "./sourceRecord";

export function readDoc(editor: Editor, text: string): PmNode {
  const { note, blocks } = readBlocks(editor, text);
  const segments = blocks.map((b) => b.segment);
  keepSourceRecord(editor, {
    text,
    blocks: blocks.map((b) => ({ node: b.node, source: text.slice(b.segment.from, b.segment.to) })),
    lead: text.slice(0, segments[0]?.from ?? text.length),
    separators: segments.slice(1).map((segment, i) => text.slice(segments[i].to, segment.from)),
    trail: segments.length > 0 ? text.slice(segments[segments.length - 1].to) : "",
    env: note.env,
    matches: new WeakMap(),
  });
  const { schema } = editor;
  const nodes = blocks.length > 0 ? blocks.map((b) => b.node) : [schema.nodes.paragraph.create()];
  return schema.topNodeType.create(null, nodes);
}
