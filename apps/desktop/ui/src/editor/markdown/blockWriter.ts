// Writes one block of the field as markdown, for blocks that are new or changed. It uses the markdown extension's
// writers for every node and mark, except where a note's own markers are kept (list bullets and delimiters, emphasis
// characters) and where a code block's content needs a longer fence.

import type { Editor } from "@tiptap/core";
import type { Mark, Node as PmNode } from "@tiptap/pm/model";
import { MarkdownSerializer, type MarkdownSerializerState } from "prosemirror-markdown";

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

function emphasis(fallback: string): MarkWriter {
  const marker = (mark: Mark) => (mark.attrs.marker as string | undefined) ?? fallback;
  return {
    open: (_state: MarkdownSerializerState, mark: Mark) => marker(mark),
    close: (_state: MarkdownSerializerState, mark: Mark) => marker(mark),
    mixable: true,
    expelEnclosingWhitespace: true,
  };
}

export interface BlockWriter {
  /** The block as markdown, without a trailing line break. */
  write(node: PmNode): string;
}

export function createBlockWriter(editor: Editor): BlockWriter {
  const extension = (editor.storage as unknown as { markdown: { serializer: ExtensionSerializer } }).markdown.serializer;
  const serializer = new MarkdownSerializer(
    { ...extension.nodes, bulletList, taskList: bulletList, orderedList, codeBlock },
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
