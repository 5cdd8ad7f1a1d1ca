// Writes the field's document as markdown, changing only what the user changed. Blocks are matched against the ones
// read from the note: an unchanged block writes its source text, a changed one has its change laid into its source
// (checked by reading the result back), and a new block is written by the field. Separators between blocks that
// were neighbours in the note stay as they were.

import type { Editor } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";
import { diffArrays } from "diff";
import { readBlocks } from "./readBlocks";
import { type ReadBlock, type SourceRecord, keptWriter, sourceRecord } from "./sourceRecord";
import { alignToSource, spliceChange } from "./sourceSplice";

const NEW_BLOCK_SEPARATOR = "\n\n";

interface Placed {
  text: string;
  /** The index of the read block this one stands for, when it stands for one. */
  origin?: number;
}

function isEmptyParagraph(node: PmNode): boolean {
  return node.type.name === "paragraph" && node.content.size === 0;
}

/** The block's markdown as read alone reads back as exactly `node`. */
function readsBackAs(editor: Editor, record: SourceRecord, markdown: string, node: PmNode): boolean {
  const references = (record.env as { references?: Record<string, unknown> }).references;
  const { blocks } = readBlocks(editor, markdown, { ...record.env, references: { ...references } });
  return blocks.length === 1 && blocks[0].node.eq(node);
}

/** A changed block: its change laid into its source when that reads back right, else the field's writing. */
function writeChanged(editor: Editor, record: SourceRecord, read: ReadBlock, node: PmNode): string {
  const writer = keptWriter(editor);
  const changed = writer.write(node);
  if (read.written === undefined) {
    read.written = writer.write(read.node);
    read.alignment = read.written === read.source ? null : alignToSource(read.written, read.source);
  }
  if (read.written === read.source || !read.alignment) return changed;
  const spliced = spliceChange(read.source, read.alignment, read.written, changed);
  return readsBackAs(editor, record, spliced, node) ? spliced : changed;
}

/** Lays out the current top-level nodes against the read blocks. */
function place(editor: Editor, record: SourceRecord, nodes: PmNode[]): Placed[] {
  const writer = keptWriter(editor);
  const placed: Placed[] = [];
  let removed: number[] = [];
  let added: PmNode[] = [];
  // Nodes that replaced read blocks: each is laid into the source of the read block at its place, when one of the
  // same type is there (a block split in two lays both halves into the one it came from).
  const flush = () => {
    added.forEach((node, i) => {
      const origin = removed.length > 0 ? removed[Math.min(i, removed.length - 1)] : undefined;
      const read = origin === undefined ? undefined : record.blocks[origin];
      if (read && read.node.type === node.type) placed.push({ text: writeChanged(editor, record, read, node), origin });
      else placed.push({ text: writer.write(node) });
    });
    removed = [];
    added = [];
  };
  let readIndex = 0;
  const same = (read: PmNode, node: PmNode) => {
    if (record.matches.get(node) === read) return true;
    if (!read.eq(node)) return false;
    record.matches.set(node, read);
    return true;
  };
  for (const change of diffArrays<PmNode>(record.blocks.map((b) => b.node), nodes, { comparator: same })) {
    if (change.removed) {
      for (let i = 0; i < change.count; i++) removed.push(readIndex + i);
      readIndex += change.count;
    } else if (change.added) {
      added.push(...change.value);
    } else {
      flush();
      for (let i = 0; i < change.count; i++) placed.push({ text: record.blocks[readIndex + i].source, origin: readIndex + i });
      readIndex += change.count;
    }
  }
  flush();
  return placed;
}

function join(record: SourceRecord, placed: Placed[]): string {
  let out = record.lead;
  placed.forEach((block, i) => {
    if (i > 0) {
      const before = placed[i - 1].origin;
      const adjacent = before !== undefined && block.origin === before + 1;
      out += adjacent ? record.separators[before] : NEW_BLOCK_SEPARATOR;
    }
    out += block.text;
  });
  return out + record.trail;
}

/** The document as markdown. Without a record of what was read, every block is written by the field. */
export function writeDoc(editor: Editor, doc: PmNode): string {
  const record = sourceRecord(editor);
  const nodes: PmNode[] = [];
  doc.forEach((node) => nodes.push(node));
  if (nodes.length === 1 && isEmptyParagraph(nodes[0])) return record && record.blocks.length === 0 ? record.text : "";
  if (!record) return nodes.map((node) => keptWriter(editor).write(node)).join(NEW_BLOCK_SEPARATOR);

  const placed = place(editor, record, nodes);
  // The empty paragraph the editor keeps at the end for the caret is not part of the note.
  const last = nodes[nodes.length - 1];
  if (placed.length > 0 && placed[placed.length - 1].origin === undefined && isEmptyParagraph(last)) placed.pop();
  return join(record, placed);
}
