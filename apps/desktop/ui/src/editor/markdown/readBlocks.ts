// Turns a note into the field's top-level nodes. Blocks the field can edit are rendered by the parser and read into
// the editor's schema through an inert document (one made by DOMParser: no script in it runs and nothing it names is
// fetched); the schema keeps only the nodes and marks the field knows. Every other block becomes a source block.

import { type Editor, elementFromString } from "@tiptap/core";
import { DOMParser as PmDOMParser, type Node as PmNode } from "@tiptap/pm/model";
import type { Token } from "markdown-it";
import { type BlockSegment, type ReadNote, readNote } from "./blockSegments";
import { splitLines } from "./lines";
import { markdownReader } from "./markdownReader";

const isTaskElement = (item: Element) => item.classList.contains("task-list-item");

/**
 * A bulleted list whose items are partly checklist items as one list per run of items of one kind, the way the
 * field holds it (a checklist holds only checklist items). Read whole, its plain items would leave an empty checklist
 * item behind and come out of the list.
 */
function splitMixedListElements(root: HTMLElement): void {
  for (const list of root.querySelectorAll("ul.contains-task-list")) {
    const items = [...list.children];
    if (items.every(isTaskElement)) continue;
    const runs: Element[][] = [];
    for (const item of items) {
      const last = runs[runs.length - 1];
      if (last && isTaskElement(last[0]) === isTaskElement(item)) last.push(item);
      else runs.push([item]);
    }
    for (const run of runs) {
      const part = list.cloneNode(false) as Element;
      if (!isTaskElement(run[0])) part.classList.remove("contains-task-list");
      part.append(...run);
      list.before(part);
    }
    list.remove();
  }
}

/** The editor's conventions on the rendered elements: checklists, checked items, code without its last newline. */
function prepareForSchema(root: HTMLElement): void {
  splitMixedListElements(root);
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

const isTaskItem = (token: Token) => (token.attrGet("class") ?? "").split(" ").includes("task-list-item");

/**
 * A list whose items are partly checklist items is one list in markdown but several in the field (a checklist
 * holds only checklist items): its runs of items of one kind, each as a segment of its own, when each reads as one
 * list; else null.
 */
function splitMixedList(editor: Editor, note: ReadNote, segment: BlockSegment): { segments: BlockSegment[]; nodes: PmNode[] } | null {
  const tokens = segment.tokens;
  if (segment.kept || !["bullet_list_open", "ordered_list_open"].includes(tokens[0]?.type ?? "")) return null;
  const firstLine = tokens[0].map?.[0];
  if (firstLine === undefined) return null;
  const runs: { task: boolean; lines: [number, number] }[] = [];
  let depth = 0;
  for (const token of tokens) {
    if (depth === 1 && token.type === "list_item_open" && token.map) {
      const task = isTaskItem(token);
      const last = runs[runs.length - 1];
      if (last && last.task === task) last.lines[1] = token.map[1];
      else runs.push({ task, lines: [token.map[0], token.map[1]] });
    }
    depth += token.nesting;
  }
  if (runs.length < 2) return null;
  // The segment's lines, counted from its first line.
  const source = note.text.slice(segment.from, segment.to);
  const lines = splitLines(source);
  const segments = runs.map(({ lines: [first] }, i): BlockSegment => {
    const from = lines[first - firstLine].start;
    let to = i + 1 < runs.length ? lines[runs[i + 1].lines[0] - firstLine].start : source.length;
    while (to > from && /[\s]/.test(source[to - 1])) to--;
    const text = source.slice(from, to);
    return { from: segment.from + from, to: segment.from + to, kept: null, tokens: markdownReader.parse(text, { ...note.env }) };
  });
  const nodes = editableNodes(editor, note, segments);
  if (nodes.some((node) => node === null || !["bulletList", "orderedList", "taskList"].includes(node.type.name))) return null;
  return { segments, nodes: nodes as PmNode[] };
}

/** The note's blocks as the field's nodes, each with the segment it came from. */
export function readBlocks(editor: Editor, text: string, env?: Record<string, unknown>): { note: ReadNote; blocks: ReadBlockNode[] } {
  const note = readNote(text, env);
  const nodes = editableNodes(editor, note, note.blocks);
  for (let i = note.blocks.length - 1; i >= 0; i--) {
    const split = nodes[i] === null ? splitMixedList(editor, note, note.blocks[i]) : null;
    if (!split) continue;
    note.blocks.splice(i, 1, ...split.segments);
    nodes.splice(i, 1, ...split.nodes);
  }
  const sourceBlock = editor.schema.nodes.sourceBlock;
  const blocks = note.blocks.map((segment, i) => ({
    segment,
    node: nodes[i] ?? sourceBlock.create({ source: text.slice(segment.from, segment.to), kind: segment.kept ?? "other" }),
  }));
  return { note, blocks };
}
