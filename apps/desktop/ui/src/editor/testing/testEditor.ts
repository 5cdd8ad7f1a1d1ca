// A headless editor with the field's extensions, for tests of markdown in and out and of the typing rules.

import { Editor } from "@tiptap/core";
import { buildExtensions } from "../extensions";
import { markdownToDoc } from "../markdownIO";

export function createTestEditor(markdown = ""): Editor {
  const editor = new Editor({ extensions: buildExtensions("", null), content: "", injectCSS: false });
  // Like the field: loading the note is not a step the user can undo.
  editor.chain().setMeta("addToHistory", false).setContent(markdownToDoc(editor, markdown), { emitUpdate: false }).run();
  return editor;
}

/**
 * Presses a key (as the keymaps name it: "Enter", "Backspace", "Shift-Tab", "Mod-b") the way the window does: a
 * key-down event on the editor's own element, which the editor answers as it answers the user's keys, with the
 * selection its commands leave. (The library's `keyboardShortcut` command keeps only the steps of what a key did and
 * maps the old selection through them, so a second key lands elsewhere than the user's.) A key the editor leaves to
 * the browser's own editing (deleting a character) does nothing here and is refused.
 */
export function pressKey(editor: Editor, name: string): void {
  const parts = name.split(/-(?!$)/);
  const modifiers = new Set(parts.slice(0, -1).map((part) => (part === "Mod" ? "Ctrl" : part)));
  const event = new KeyboardEvent("keydown", {
    key: parts[parts.length - 1],
    shiftKey: modifiers.has("Shift"),
    ctrlKey: modifiers.has("Ctrl"),
    altKey: modifiers.has("Alt"),
    metaKey: modifiers.has("Meta"),
    bubbles: true,
    cancelable: true,
  });
  editor.view.dom.dispatchEvent(event);
  if (!event.defaultPrevented) throw new Error(`the editor left ${name} to the browser`);
}

/** Types text at the caret the way a keyboard does, so input rules run. */
export function typeText(editor: Editor, text: string): void {
  for (const ch of text) {
    const { from, to } = editor.state.selection;
    const handled = editor.view.someProp("handleTextInput", (f) => f(editor.view, from, to, ch, () => editor.state.tr));
    if (!handled) editor.view.dispatch(editor.state.tr.insertText(ch, from, to));
  }
}
