// Turns a note into the field's top-level nodes. Blocks the field can edit are rendered by the parser and read into
// the editor's schema through an inert document (one made by DOMParser: no script in it runs and nothing it names is
// fetched); the schema keeps only the nodes and marks the field knows. Every other block becomes a source block.

import { type Editor, elementFromString } from "@tiptap/core";
import { DOMParser as PmDOMParser, type Node as PmNode } from "@tiptap/pm/model";
import { type BlockSegment, type ReadNote, readNote } from "./blockSegments";
import { markdownReader } from "./markdownReader";

/** The editor's conventions on the rendered elements: checklists, checked items, code without its last newline. */
function prepareForSchema(root: HTMLElement): void {
  for (const list of root.querySelectorAll(".contains-task-list")) list.setAttribute("data-type", "taskList");
  for (const item of root.querySelectorAll(".task-list-item")) {
    const box = item.querySelector("input");
    item.setAttribute("data-type", "taskItem");
    if (box) {
      item.setAttribute("data-checked", String(box.hasAttribute("checked")));
      box.remove();
    }
  }
  for (const code of root.querySelectorAll("pre > code")) {
    const text = code.textContent ?? "";
    if (text.endsWith("\n")) code.textContent = text.slice(0, -1);
  }
}

/** The one node a block's markdown makes, or null when it makes none or several. */
function editableNodes(editor: Editor, note: ReadNote, segments: BlockSegment[]): (PmNode | null)[] {
  const html = segments
    .map((segment) => `<div>${segment.kept ? "" : markdownReader.renderer.render(segment.tokens, markdownReader.options, note.env)}</div>`)
    .join("");
  const body = elementFromString(html);
  prepareForSchema(body);
  const parser = PmDOMParser.fromSchema(editor.schema);
  return Array.from(body.children, (wrapper, i) => {
    if (segments[i].kept) return null;
    const doc = parser.parse(wrapper);
    return doc.childCount === 1 ? doc.firstChild : null;
  });
}

export interface ReadBlockNode {
  node: PmNode;
  segment: BlockSegment;
}

/** The note's blocks as the field's nodes, each with the segment it came from. */
export function readBlocks(editor: Editor, text: string, env?: Record<string, unknown>): { note: ReadNote; blocks: ReadBlockNode[] } {
  const note = readNote(text, env);
  const nodes = editableNodes(editor, note, note.blocks);
  const sourceBlock = editor.schema.nodes.sourceBlock;
  const blocks = note.blocks.map((segment, i) => ({
    segment,
    node: nodes[i] ?? sourceBlock.create({ source: text.slice(segment.from, segment.to), kind: segment.kept ?? "other" }),
  }));
  return { note, blocks };
}
