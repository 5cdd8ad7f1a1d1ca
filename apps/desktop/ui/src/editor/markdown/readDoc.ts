// Reads a note into the field's document and remembers what each top-level block was read from.

import type { Editor } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";
import { readSequence } from "./readSequence";
import { setSourceRecord } from "./sourceRecord";

export function readDoc(editor: Editor, text: string): PmNode {
  const { note, sequence } = readSequence(editor, text);
  setSourceRecord(editor, { ...sequence, text, env: note.env, matches: new WeakMap() });
  const { schema } = editor;
  const nodes = sequence.blocks.length > 0 ? sequence.blocks.map((b) => b.node) : [schema.nodes.paragraph.create()];
  return schema.topNodeType.create(null, nodes);
}
