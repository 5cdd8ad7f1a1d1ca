// The edits the fidelity measure makes, one kind at a time. Each edit starts from the note as loaded, makes one
// change the way a user's keys would, writes the note, and puts the document back. It is judged by `confined` (nothing
// changed outside the blocks the user touched; for Enter in a list item: every other item stayed as written) and by
// `exact`, a stricter figure named per kind in `EDIT_FIGURES`.

import type { Editor } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";
import { NodeSelection, TextSelection } from "@tiptap/pm/state";
import { diffChars } from "diff";
import { docToMarkdown } from "../markdownIO";
import { isSoftBreak } from "../markdown/softBreaks";
import { sourceRecord } from "../markdown/sourceRecord";
import { pressKey, typeText } from "./testEditor";

export const TYPED_WORD = " edited";

export const EDIT_KINDS = [
  "word",
  "enterInList",
  "enterInParagraph",
  "backspaceJoin",
  "deleteNextToEdit",
  "pauseAfterSpace",
  "markNextToHardBreak",
  "keyOnReadOnly",
] as const;

export type EditKind = (typeof EDIT_KINDS)[number];

/** What each kind's `confined` and `exact` say, as the corpus report names them. */
export const EDIT_FIGURES: Record<EditKind, [confined: string, exact: string]> = {
  word: ["confined", "word_only"],
  enterInList: ["items_kept", "new_item_like_neighbour"],
  enterInParagraph: ["confined", "text_kept"],
  backspaceJoin: ["confined", "text_kept"],
  deleteNextToEdit: ["confined", "exact"],
  pauseAfterSpace: ["confined", "typed_only"],
  markNextToHardBreak: ["confined", "mark_only"],
  keyOnReadOnly: ["block_kept", "typed_after"],
};

export interface MeasuredEdit {
  kind: EditKind;
  /** Offsets in the note of the blocks the edit touched. */
  from: number;
  to: number;
  /** What was written, kept only for an edit that fell short (a long note is edited many times). */
  written?: string;
  confined: boolean;
  exact: boolean;
}

/** Source offsets of the top-level blocks the editor read. */
export function blockRanges(editor: Editor): [number, number][] {
  const record = sourceRecord(editor);
  if (!record) return [];
  const ranges: [number, number][] = [];
  let at = record.lead.length;
  record.blocks.forEach((block, i) => {
    ranges.push([at, at + block.source.length]);
    at += block.source.length + (record.separators[i]?.length ?? 0);
  });
  return ranges;
}

/** `written` is `text` with at most its part from `from` to `to` changed. */
export function isConfined(text: string, written: string, from: number, to: number): boolean {
  return written.startsWith(text.slice(0, from)) && written.endsWith(text.slice(to)) && written.length - (text.length - to) >= from;
}

/** The part of `written` that stands where `text` had its part from `from` to `to` (for a confined edit). */
function changedPart(text: string, written: string, from: number, to: number): string {
  return written.slice(from, written.length - (text.length - to));
}

/** Whether `written` is `text` with `typed` added at one place and nothing else changed. */
export function isExact(text: string, written: string, typed: string): boolean {
  if (written.length !== text.length + typed.length) return false;
  let at = 0;
  while (at < text.length && text[at] === written[at]) at++;
  // The typed text may match what follows it; any place where it fits counts.
  for (let start = at; start >= 0 && start > at - typed.length; start--) {
    if (written.slice(0, start) === text.slice(0, start) && written.slice(start, start + typed.length) === typed && written.slice(start + typed.length) === text.slice(start)) {
      return true;
    }
  }
  return false;
}

/** The same text but for white space (line breaks, the spaces a split or join moves). */
const sameButSpace = (a: string, b: string) => a.replace(/\s+/g, "") === b.replace(/\s+/g, "");

/** `written` is `text` with only these pieces inserted, in this order (each where it fits). */
function onlyInserted(text: string, written: string, pieces: string[]): boolean {
  const changes = diffChars(text, written);
  if (changes.some((change) => change.removed)) return false;
  return changes.filter((change) => change.added).map((change) => change.value).join("") === pieces.join("");
}

/** Document position where top-level block `index` starts. */
function blockStart(doc: PmNode, index: number): number {
  let start = 0;
  for (let i = 0; i < index; i++) start += doc.child(i).nodeSize;
  return start;
}

/** The caret just after the first space from the middle of the paragraph at `start`, or null. */
function middleCaret(paragraph: PmNode, start: number): number | null {
  let found: number | null = null;
  const middle = paragraph.content.size / 2;
  paragraph.forEach((child, offset) => {
    if (found !== null || !child.isText || offset + child.nodeSize < middle) return;
    const from = Math.max(0, Math.ceil(middle) - offset);
    const space = child.text!.indexOf(" ", from);
    if (space !== -1 && space + 1 < child.text!.length) found = start + 1 + offset + space + 1;
  });
  return found;
}

/** Runs `change` on the note as loaded, writes it, and puts the document back. */
function attempt(editor: Editor, change: () => void): string {
  const before = editor.state;
  try {
    change();
    return docToMarkdown(editor);
  } finally {
    editor.view.updateState(before);
  }
}

function setCaret(editor: Editor, pos: number): void {
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, pos)));
}

const isParagraph = (node: PmNode) => node.type.name === "paragraph" && node.content.size > 0;
const isList = (node: PmNode) => ["bulletList", "orderedList", "taskList"].includes(node.type.name);
const isItem = (node: PmNode) => node.type.name === "listItem" || node.type.name === "taskItem";

interface Context {
  editor: Editor;
  text: string;
  ranges: [number, number][];
  max: number;
}

type Measure = (context: Context) => MeasuredEdit[];

/** A word typed at the end of each top-level paragraph and after a space near its middle. */
const word: Measure = ({ editor, text, ranges, max }) => {
  const edits: MeasuredEdit[] = [];
  const { doc } = editor.state;
  for (let i = 0, edited = 0; i < ranges.length && edited < max; i++) {
    const node = doc.child(i);
    if (!isParagraph(node)) continue;
    edited++;
    const [from, to] = ranges[i];
    const start = blockStart(doc, i);
    for (const caret of [start + node.nodeSize - 1, middleCaret(node, start)]) {
      if (caret === null) continue;
      const typed = caret === start + node.nodeSize - 1 ? TYPED_WORD : TYPED_WORD.trimStart() + " ";
      const written = attempt(editor, () => {
        setCaret(editor, caret);
        typeText(editor, typed);
      });
      edits.push({ kind: "word", from, to, written, confined: isConfined(text, written, from, to), exact: isExact(text, written, typed) });
    }
  }
  return edits;
};

const MARKER_LINE = /^([ \t>]*)([-*+]|\d+[.)])([ \t]+)(\[[ xX]\][ \t]+)?/;
const NUMBERED = /^([ \t>]*)(\d+)([.)])/;

/** Two lines of a list that are the same but for an item number. */
function sameButNumber(a: string, b: string): boolean {
  if (a === b) return true;
  const ma = NUMBERED.exec(a);
  const mb = NUMBERED.exec(b);
  return !!ma && !!mb && ma[1] === mb[1] && ma[3] === mb[3] && a.slice(ma[0].length) === b.slice(mb[0].length);
}

/** The marker prefix of a list line with any number made "1". */
function markerShape(line: string): string | null {
  const m = MARKER_LINE.exec(line);
  return m ? `${m[1]}${/\d/.test(m[2]) ? `1${m[2].slice(-1)}` : m[2]}${m[3]}${m[4] ? "[ ] " : ""}` : null;
}

/**
 * Enter at the end of the last paragraph of list items, then a word typed into the new item: every other line of
 * the list must stay as written (item numbers may change), and the new item should look like the one before it.
 */
const enterInList: Measure = ({ editor, text, ranges, max }) => {
  const edits: MeasuredEdit[] = [];
  const { doc } = editor.state;
  let edited = 0;
  doc.forEach((block, offset, index) => {
    if (!isList(block) || edited >= max || index >= ranges.length) return;
    const [from, to] = ranges[index];
    // The end of each item's last paragraph, at most three items a list.
    const ends: number[] = [];
    block.descendants((node, pos, parent) => {
      if (node.type.name === "paragraph" && parent && isItem(parent) && parent.lastChild === node && node.content.size > 0) {
        ends.push(offset + 1 + pos + node.nodeSize - 1);
      }
      return !node.isTextblock;
    });
    const step = Math.max(1, Math.floor(ends.length / 3));
    for (let k = 0; k < ends.length && edited < max; k += step) {
      edited++;
      const written = attempt(editor, () => {
        setCaret(editor, ends[k]);
        pressKey(editor, "Enter");
        typeText(editor, TYPED_WORD.trimStart());
      });
      let confined = false;
      let like = false;
      if (isConfined(text, written, from, to)) {
        const before = text.slice(from, to).split(/\r\n?|\n/);
        const after = changedPart(text, written, from, to).split(/\r\n?|\n/);
        const added = after.findIndex((line) => line.includes(TYPED_WORD.trimStart()));
        // In a loose list the new item comes with an empty line of its own.
        const rest = after.filter((_, i) => i !== added);
        const blank = added > 0 && after[added - 1].trim() === "" ? added - 1 : after[added + 1]?.trim() === "" ? added : -1;
        if (added !== -1 && rest.length === before.length + 1 && blank !== -1) rest.splice(blank, 1);
        if (added !== -1 && rest.length === before.length) {
          confined = rest.every((line, i) => sameButNumber(line, before[i]));
          const above = after.slice(0, added).reverse().find((line) => MARKER_LINE.test(line) && !/^[ \t>]*$/.test(line));
          like = confined && above !== undefined && markerShape(above) === markerShape(after[added]);
        }
      }
      edits.push({ kind: "enterInList", from, to, written, confined, exact: like });
    }
  });
  return edits;
};

/** Enter after a space near the middle of each top-level paragraph. */
const enterInParagraph: Measure = ({ editor, text, ranges, max }) => {
  const edits: MeasuredEdit[] = [];
  const { doc } = editor.state;
  for (let i = 0, edited = 0; i < ranges.length && edited < max; i++) {
    const node = doc.child(i);
    const caret = isParagraph(node) ? middleCaret(node, blockStart(doc, i)) : null;
    if (caret === null) continue;
    edited++;
    const [from, to] = ranges[i];
    const written = attempt(editor, () => {
      setCaret(editor, caret);
      pressKey(editor, "Enter");
    });
    const confined = isConfined(text, written, from, to);
    edits.push({ kind: "enterInParagraph", from, to, written, confined, exact: confined && sameButSpace(changedPart(text, written, from, to), text.slice(from, to)) });
  }
  return edits;
};

const JOINABLE = new Set(["paragraph", "heading", "bulletList", "orderedList", "taskList", "blockquote"]);

/** Backspace at the start of each top-level paragraph that follows a paragraph, heading, list or quote. */
const backspaceJoin: Measure = ({ editor, text, ranges, max }) => {
  const edits: MeasuredEdit[] = [];
  const { doc } = editor.state;
  for (let i = 1, edited = 0; i < ranges.length && edited < max; i++) {
    const node = doc.child(i);
    if (!isParagraph(node) || !JOINABLE.has(doc.child(i - 1).type.name)) continue;
    edited++;
    const [from, to] = [ranges[i - 1][0], ranges[i][1]];
    const written = attempt(editor, () => {
      setCaret(editor, blockStart(doc, i) + 1);
      pressKey(editor, "Backspace");
    });
    const confined = isConfined(text, written, from, to);
    // Joined blocks lose the line breaks between them and nothing else.
    edits.push({ kind: "backspaceJoin", from, to, written, confined, exact: confined && sameButSpace(changedPart(text, written, from, to), text.slice(from, to)) });
  }
  return edits;
};

/** A word typed at the end of a paragraph, then the block after it (or before it) deleted. */
const deleteNextToEdit: Measure = ({ editor, text, ranges, max }) => {
  const edits: MeasuredEdit[] = [];
  const { doc } = editor.state;
  for (let i = 0, edited = 0; i < ranges.length && edited < max; i++) {
    const node = doc.child(i);
    if (!isParagraph(node)) continue;
    const other = edited % 2 === 0 ? i + 1 : i - 1;
    if (other < 0 || other >= ranges.length) continue;
    edited++;
    const from = Math.min(ranges[i][0], ranges[other][0]);
    const to = Math.max(ranges[i][1], ranges[other][1]);
    const written = attempt(editor, () => {
      setCaret(editor, blockStart(doc, i) + node.nodeSize - 1);
      typeText(editor, TYPED_WORD);
      const start = blockStart(editor.state.doc, other);
      editor.view.dispatch(editor.state.tr.delete(start, start + editor.state.doc.child(other).nodeSize));
    });
    // Exactly: the word added, and the block gone with the separator before it or the one after it.
    const expected = text.slice(0, ranges[i][1]) + TYPED_WORD + text.slice(ranges[i][1]);
    const at = (offset: number) => (offset >= ranges[i][1] ? offset + TYPED_WORD.length : offset);
    const [start, end] = ranges[other];
    const cuts = [other > 0 ? [ranges[other - 1][1], end] : null, other + 1 < ranges.length ? [start, ranges[other + 1][0]] : null];
    const exact = cuts.some((cut) => cut !== null && written === expected.slice(0, at(cut[0])) + expected.slice(at(cut[1])));
    // A block deleted with the separator before it changes the text just before the blocks: exactly that is confined.
    edits.push({ kind: "deleteNextToEdit", from, to, written, confined: exact || isConfined(text, written, from, to), exact });
  }
  return edits;
};

/** The last textblock inside a block (itself for a textblock), with its position. */
function lastTextblock(block: PmNode, start: number): { node: PmNode; pos: number } | null {
  let found: { node: PmNode; pos: number } | null = block.isTextblock ? { node: block, pos: start } : null;
  block.descendants((node, pos) => {
    if (node.isTextblock) found = { node, pos: start + 1 + pos };
    return !node.isTextblock;
  });
  return found;
}

/** A word and a space typed at the end of each paragraph, heading and quote, written before the next key. */
const pauseAfterSpace: Measure = ({ editor, text, ranges, max }) => {
  const edits: MeasuredEdit[] = [];
  const { doc } = editor.state;
  const typed = `${TYPED_WORD} `;
  for (let i = 0, edited = 0; i < ranges.length && edited < max; i++) {
    const block = doc.child(i);
    if (!["paragraph", "heading", "blockquote"].includes(block.type.name)) continue;
    const last = lastTextblock(block, blockStart(doc, i));
    if (!last || last.node.content.size === 0 || last.node.type.name === "codeBlock") continue;
    edited++;
    const [from, to] = ranges[i];
    const written = attempt(editor, () => {
      setCaret(editor, last.pos + last.node.nodeSize - 1);
      typeText(editor, typed);
    });
    edits.push({ kind: "pauseAfterSpace", from, to, written, confined: isConfined(text, written, from, to), exact: isExact(text, written, typed) });
  }
  return edits;
};

/** The word of a text node nearest its end (`atEnd`) or its start, as document positions. */
function wordIn(node: PmNode, pos: number, atEnd: boolean): [number, number] | null {
  const words = [...(node.text ?? "").matchAll(/\S+/g)];
  const chosen = atEnd ? words[words.length - 1] : words[0];
  return chosen ? [pos + chosen.index!, pos + chosen.index! + chosen[0].length] : null;
}

/** Bold, then a link, on the word before and the word after each hard break (the first of each block). */
const markNextToHardBreak: Measure = ({ editor, text, ranges, max }) => {
  const edits: MeasuredEdit[] = [];
  const { doc } = editor.state;
  let edited = 0;
  doc.forEach((block, offset, index) => {
    if (edited >= max || index >= ranges.length) return;
    const [from, to] = ranges[index];
    const words: [number, number][] = [];
    const look = (node: PmNode, pos: number): boolean => {
      if (!node.isTextblock || words.length > 0) return words.length === 0;
      const children: { node: PmNode; pos: number }[] = [];
      node.forEach((child, childOffset) => children.push({ node: child, pos: pos + 1 + childOffset }));
      // A hard break as written; a line break read between two pieces (soft) is no hard break.
      const at = children.findIndex((c) => c.node.type.name === "hardBreak" && !isSoftBreak(c.node));
      if (at === -1) return false;
      const before = children[at - 1];
      const after = children[at + 1];
      const w1 = before?.node.isText ? wordIn(before.node, before.pos, true) : null;
      const w2 = after?.node.isText ? wordIn(after.node, after.pos, false) : null;
      if (w1) words.push(w1);
      if (w2) words.push(w2);
      return false;
    };
    if (look(block, offset)) block.descendants((node, pos) => look(node, offset + 1 + pos));
    for (const [a, b] of words) {
      for (const mark of ["bold", "link"] as const) {
        if (edited >= max) return;
        edited++;
        const written = attempt(editor, () => {
          editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, a, b)));
          if (mark === "bold") editor.commands.toggleBold();
          else editor.commands.setLink({ href: "https://example.org/" });
        });
        const confined = isConfined(text, written, from, to);
        const syntax = mark === "bold" ? [["**", "**"], ["__", "__"]] : [["[", "](https://example.org/)"]];
        const part = confined ? changedPart(text, written, from, to) : "";
        edits.push({ kind: "markNextToHardBreak", from, to, written, confined, exact: confined && syntax.some((pieces) => onlyInserted(text.slice(from, to), part, pieces)) });
      }
    }
  });
  return edits;
};

/** A printable key pressed with each read-only block selected: the block stays, the letter goes after it. */
const keyOnReadOnly: Measure = ({ editor, text, ranges, max }) => {
  const edits: MeasuredEdit[] = [];
  const { doc } = editor.state;
  let edited = 0;
  doc.forEach((block, offset, index) => {
    if (block.type.name !== "sourceBlock" || edited >= max || index >= ranges.length) return;
    edited++;
    const [from, to] = ranges[index];
    const written = attempt(editor, () => {
      editor.view.dispatch(editor.state.tr.setSelection(NodeSelection.create(editor.state.doc, offset)));
      typeText(editor, "x");
    });
    const confined = written.startsWith(text.slice(0, to)) && written.endsWith(text.slice(to));
    edits.push({ kind: "keyOnReadOnly", from, to, written, confined, exact: confined && changedPart(text, written, to, to).trim() === "x" });
  });
  return edits;
};

const MEASURES: Record<EditKind, Measure> = {
  word,
  enterInList,
  enterInParagraph,
  backspaceJoin,
  deleteNextToEdit,
  pauseAfterSpace,
  markNextToHardBreak,
  keyOnReadOnly,
};

/** The edits of one kind on the note loaded in `editor` (its text `text`), at most `max` of them. */
export function editsOf(kind: EditKind, editor: Editor, text: string, max: number): MeasuredEdit[] {
  return MEASURES[kind]({ editor, text, ranges: blockRanges(editor), max }).map((edit) => (edit.confined && edit.exact ? { ...edit, written: undefined } : edit));
}
