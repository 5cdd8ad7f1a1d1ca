// Writes the field's document as markdown, changing only what the user changed (see `writeBlocks`): the note's
// top-level blocks are paired with the ones read, and whatever stood around and between them stays as it was.

import type { Editor } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";
import { childrenOf } from "./blockKinds";
import { createFieldWriter } from "./fieldWriter";
import { BLOCK_SEPARATOR, betweenBlocks, joinPlaced } from "./separators";
import { sourceRecord } from "./sourceRecord";
import { placeBlocks } from "./writeBlocks";
import type { WriteContext } from "./writeContext";

function isEmptyParagraph(node: PmNode): boolean {
  return node.type.name === "paragraph" && node.content.size === 0;
}

/** The document as markdown. Without a record of what was read, every block is written by the field. */
export function writeDoc(editor: Editor, doc: PmNode): string {
  const record = sourceRecord(editor);
  const nodes = childrenOf(doc);
  if (nodes.length === 1 && isEmptyParagraph(nodes[0])) return record && record.blocks.length === 0 ? record.text : "";
  const fieldWriter = createFieldWriter(editor);
  if (!record) return nodes.map((node) => fieldWriter.write(node)).join(BLOCK_SEPARATOR);

  const context: WriteContext = { editor, env: record.env, matches: record.matches, fieldWriter, moved: { blocks: [], items: [] } };
  const placed = placeBlocks(context, record, nodes);
  // The empty paragraph the editor keeps at the end for the caret is not part of the note.
  const last = nodes[nodes.length - 1];
  if (placed.length > 0 && placed[placed.length - 1].first === undefined && isEmptyParagraph(last)) placed.pop();
  return joinPlaced(record, placed, betweenBlocks);
}
