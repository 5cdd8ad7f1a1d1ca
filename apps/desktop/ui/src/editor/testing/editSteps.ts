// Steps of an edit as a user makes them, for tests of what the field writes: each finds its place by the text
// around it (kept pieces such as a table or a link between double brackets count as one character, U+FFFC, and a
// line break as "\n").

import type { Editor } from "@tiptap/core";
import { NodeSelection, TextSelection } from "@tiptap/pm/state";
import { pressKey, typeText } from "./testEditor";

export type Step = (editor: Editor) => void;

/** The document position just before (`end` false) or after the first occurrence of `text` in a textblock. */
export function positionOf(editor: Editor, text: string, end = true): number {
  let found = -1;
  editor.state.doc.descendants((node, pos) => {
    if (found !== -1 || !node.isTextblock) return found === -1;
    const at = node.textBetween(0, node.content.size, undefined, (leaf) => (leaf.type.name === "hardBreak" ? "\n" : "\uFFFC")).indexOf(text);
    if (at !== -1) found = pos + 1 + at + (end ? text.length : 0);
    return false;
  });
  if (found === -1) throw new Error(`no text ${text}`);
  return found;
}

export function caretAt(editor: Editor, pos: number): void {
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, pos)));
}

/** Types `words` just after `at`. */
export const typeAfter = (at: string, words: string): Step => (editor) => {
  caretAt(editor, positionOf(editor, at));
  typeText(editor, words);
};

/** A key (as the keymaps name it: "Enter", "Backspace", "Mod-b") pressed just after `at`, or before it. */
export const pressAt = (key: string, at: string, end = true): Step => (editor) => {
  caretAt(editor, positionOf(editor, at, end));
  pressKey(editor, key);
};

/** Deletes the top-level block that holds `text`. */
export const removeBlockWith = (text: string): Step => (editor) => {
  const $pos = editor.state.doc.resolve(positionOf(editor, text));
  editor.view.dispatch(editor.state.tr.delete($pos.before(1), $pos.after(1)));
};

/** Deletes the top-level block at `index`. */
export const removeBlock = (index: number): Step => (editor) => {
  let pos = 0;
  for (let i = 0; i < index; i++) pos += editor.state.doc.child(i).nodeSize;
  editor.view.dispatch(editor.state.tr.delete(pos, pos + editor.state.doc.child(index).nodeSize));
};

/** Selects `text` and runs `command` on it (bold, a link). */
export const onText = (text: string, command: (editor: Editor) => void): Step => (editor) => {
  const from = positionOf(editor, text, false);
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, from, from + text.length)));
  command(editor);
};

/** Selects the top-level block at `index`, as a click on a read-only block does. */
export const selectBlock = (index: number): Step => (editor) => {
  let pos = 0;
  for (let i = 0; i < index; i++) pos += editor.state.doc.child(i).nodeSize;
  editor.view.dispatch(editor.state.tr.setSelection(NodeSelection.create(editor.state.doc, pos)));
};

/**
 * Cuts the list item that holds `text` and pastes it just after `at`, through the clipboard's HTML as the window's
 * cut and paste do.
 */
export const cutAndPasteItem = (text: string, at: string): Step => (editor) => {
  const $text = editor.state.doc.resolve(positionOf(editor, text, false));
  let depth = $text.depth;
  while (depth > 0 && !["listItem", "taskItem"].includes($text.node(depth).type.name)) depth--;
  editor.view.dispatch(editor.state.tr.setSelection(NodeSelection.create(editor.state.doc, $text.before(depth))));
  const { dom } = editor.view.serializeForClipboard(editor.state.selection.content());
  editor.view.dispatch(editor.state.tr.deleteSelection());
  caretAt(editor, positionOf(editor, at));
  // The test document has no clipboard events; the paste reads only the HTML.
  editor.view.pasteHTML(dom.innerHTML, new Event("paste") as ClipboardEvent);
};

export const typing = (words: string): Step => (editor) => typeText(editor, words);

export const press = (key: string): Step => (editor) => pressKey(editor, key);
