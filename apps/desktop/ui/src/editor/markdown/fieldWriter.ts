// The field's own writing of one block as markdown, for blocks that are new or changed. It uses the markdown
// extension's writers for every node and mark, except where a note's own markers are kept (list bullets and
// delimiters, emphasis characters), where a code block's content needs a longer fence, and for line breaks as
// written (soft breaks read between pieces).

import type { Editor } from "@tiptap/core";
import type { Mark, Node as PmNode } from "@tiptap/pm/model";
import { MarkdownSerializer, type MarkdownSerializerState } from "prosemirror-markdown";
import { isSoftBreak } from "./softBreaks";

type NodeWriter = MarkdownSerializer["nodes"][string];
type MarkWriter = MarkdownSerializer["marks"][string];

interface ExtensionSerializer {
  nodes: Record<string, NodeWriter>;
  marks: Record<string, MarkWriter>;
}

function bulletList(state: MarkdownSerializerState, node: PmNode): void {
  state.renderList(node, "  ", () => `${node.attrs.marker ?? "-"} `);
}

function orderedList(state: MarkdownSerializerState, node: PmNode): void {
  const start: number = node.attrs.start ?? 1;
  const width = String(start + node.childCount - 1).length;
  const delimiter: string = node.attrs.delimiter ?? ".";
  state.renderList(node, state.repeat(" ", width + 2), (i) => {
    const number = String(start + i);
    return state.repeat(" ", width - number.length) + number + delimiter + " ";
  });
}

function codeBlock(state: MarkdownSerializerState, node: PmNode): void {
  const runs = node.textContent.match(/`{3,}/g) ?? [];
  const fence = "`".repeat(Math.max(3, ...runs.map((r) => r.length + 1)));
  state.write(fence + (node.attrs.language ?? "") + "\n");
  state.text(node.textContent, false);
  state.ensureNewLine();
  state.write(fence);
  state.closeBlock(node);
}

/** A line break as written in the note (a soft break read between two pieces) is a plain line break. */
function lineBreak(hardBreak: NodeWriter): NodeWriter {
  return (state, node, parent, index) => (isSoftBreak(node) ? state.write("\n") : hardBreak(state, node, parent, index));
}

/**
 * Text as the markdown extension writes it (angle brackets as entities, markdown's characters escaped); text that
 * starts a line after a line break as written is escaped like the start of a block, so it stays in the paragraph
 * ("-" or "#" there would start a list or a heading).
 */
function text(state: MarkdownSerializerState, node: PmNode, parent: PmNode, index: number): void {
  const escaped = node.text!.replace(/</g, "&lt;").replace(/>/g, "&gt;");
  if (index > 0 && isSoftBreak(parent.child(index - 1))) state.text(state.esc(escaped, true), false);
  else state.text(escaped);
}

const WORD_CHARACTER = /[\p{L}\p{N}]/u;

/** The text an inline node stands for, as far as what touches emphasis goes. */
function inlineText(node: PmNode): string {
  if (node.isText) return node.text!;
  if (typeof node.attrs.source === "string") return node.attrs.source;
  return node.type.name === "hardBreak" ? "\n" : "\uFFFC";
}

/** The children of `parent` that carry `mark` in one run with the child at `index` (opening) or before it. */
function markRun(parent: PmNode, mark: Mark, index: number, opening: boolean): [number, number] {
  let start = opening ? index : index - 1;
  let end = opening ? index + 1 : index;
  while (start > 0 && mark.isInSet(parent.child(start - 1).marks)) start--;
  while (end < parent.childCount && mark.isInSet(parent.child(end).marks)) end++;
  return [start, end];
}

/**
 * Whether a letter or digit stands right before or after the run (white space at its ends goes outside the marker).
 * There an underscore marker neither opens nor closes ("__Save__button" is no bold), while a star does.
 */
function touchesWord(parent: PmNode, [start, end]: [number, number]): boolean {
  const first = inlineText(parent.child(start));
  const last = inlineText(parent.child(end - 1));
  const before = /^\s/.test(first) || start === 0 ? "" : inlineText(parent.child(start - 1)).slice(-1);
  const after = /\s$/.test(last) || end === parent.childCount ? "" : inlineText(parent.child(end))[0];
  return WORD_CHARACTER.test(before) || WORD_CHARACTER.test(after ?? "");
}

/** Emphasis with the note's marker, or the star form of it where the underscore would not read as emphasis. */
function emphasis(fallback: string): MarkWriter {
  const marker = (mark: Mark, parent: PmNode, index: number, opening: boolean) => {
    const written = (mark.attrs.marker as string | undefined) ?? fallback;
    return written.startsWith("_") && touchesWord(parent, markRun(parent, mark, index, opening)) ? written.replace(/_/g, "*") : written;
  };
  return {
    open: (_state: MarkdownSerializerState, mark: Mark, parent: PmNode, index: number) => marker(mark, parent, index, true),
    close: (_state: MarkdownSerializerState, mark: Mark, parent: PmNode, index: number) => marker(mark, parent, index, false),
    mixable: true,
    expelEnclosingWhitespace: true,
  };
}

export interface FieldWriter {
  /** The block as markdown, without a trailing line break. */
  write(node: PmNode): string;
}

export function createFieldWriter(editor: Editor): FieldWriter {
  const extension = (editor.storage as unknown as { markdown: { serializer: ExtensionSerializer } }).markdown.serializer;
  const serializer = new MarkdownSerializer(
    { ...extension.nodes, text, hardBreak: lineBreak(extension.nodes.hardBreak), bulletList, taskList: bulletList, orderedList, codeBlock },
    { ...extension.marks, italic: emphasis("*"), bold: emphasis("**") },
    { hardBreakNodeName: "hardBreak", strict: false },
  );
  const { schema } = editor;
  return {
    write(node) {
      return serializer.serialize(schema.topNodeType.create(null, node)).replace(/\n+$/, "");
    },
  };
}
