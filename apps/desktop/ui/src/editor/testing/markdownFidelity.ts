// Measures how faithfully the field keeps a note: whether loading and saving it unchanged gives the same text, and
// whether typing a word into each top-level paragraph (at its end, and after a space near its middle) changes the note
// only inside that paragraph.

import type { Editor } from "@tiptap/core";
import { TextSelection } from "@tiptap/pm/state";
import { docToMarkdown } from "../markdownIO";
import { sourceRecord } from "../markdown/sourceRecord";
import { createTestEditor, typeText } from "./testEditor";

export const TYPED_WORD = " edited";

export type EditPlace = "end" | "middle";

export interface ParagraphEdit {
  place: EditPlace;
  /** Offsets of the paragraph's source in the note. */
  from: number;
  to: number;
  written: string;
  /** Nothing outside the paragraph's source changed. */
  confined: boolean;
  /** The note is the same with only the typed word added. */
  exact: boolean;
}

export interface NoteFidelity {
  roundTrip: string;
  edits: ParagraphEdit[];
}

/** Source offsets of the top-level blocks the editor read. */
function blockRanges(editor: Editor): [number, number][] {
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

function isConfined(text: string, written: string, from: number, to: number): boolean {
  return written.startsWith(text.slice(0, from)) && written.endsWith(text.slice(to)) && written.length - (text.length - to) >= from;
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

/** The caret position for an edit: the paragraph's end, or just after the first space from its middle on. */
function caretFor(editor: Editor, blockIndex: number, place: EditPlace): number | null {
  const { doc } = editor.state;
  let start = 0;
  for (let i = 0; i < blockIndex; i++) start += doc.child(i).nodeSize;
  const paragraph = doc.child(blockIndex);
  const end = start + paragraph.nodeSize - 1;
  if (place === "end") return end;
  let found: number | null = null;
  const middle = paragraph.content.size / 2;
  paragraph.forEach((child, offset) => {
    if (found !== null || !child.isText || offset + child.nodeSize < middle) return;
    const from = Math.max(0, Math.ceil(middle) - offset);
    const space = child.text!.indexOf(" ", from);
    if (space !== -1) found = start + 1 + offset + space + 1;
  });
  return found;
}

/** Types at the place in a top-level paragraph, writes the note and puts the document back. */
function editAt(editor: Editor, caret: number, typed: string): string {
  const before = editor.state;
  editor.view.dispatch(before.tr.setSelection(TextSelection.create(before.doc, caret)));
  typeText(editor, typed);
  const written = docToMarkdown(editor);
  editor.view.updateState(before);
  return written;
}

/** `maxEdits` bounds the paragraphs edited in a long note (two edits each). */
export function measureNote(text: string, maxEdits = Infinity): NoteFidelity {
  const editor = createTestEditor(text);
  try {
    const roundTrip = docToMarkdown(editor);
    const ranges = blockRanges(editor);
    const edits: ParagraphEdit[] = [];
    for (let i = 0, edited = 0; i < ranges.length && edited < maxEdits; i++) {
      const node = editor.state.doc.child(i);
      if (node.type.name !== "paragraph" || node.content.size === 0) continue;
      edited++;
      const [from, to] = ranges[i];
      for (const place of ["end", "middle"] as const) {
        const caret = caretFor(editor, i, place);
        if (caret === null) continue;
        const typed = place === "end" ? TYPED_WORD : TYPED_WORD.trimStart() + " ";
        const written = editAt(editor, caret, typed);
        edits.push({ place, from, to, written, confined: isConfined(text, written, from, to), exact: isExact(text, written, typed) });
      }
    }
    return { roundTrip, edits };
  } finally {
    editor.destroy();
  }
}
