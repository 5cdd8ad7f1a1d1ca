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

/** Types text at the caret the way a keyboard does, so input rules run. */
export function typeText(editor: Editor, text: string): void {
  for (const ch of text) {
    const { from, to } = editor.state.selection;
    const handled = editor.view.someProp("handleTextInput", (f) => f(editor.view, from, to, ch, () => editor.state.tr));
    if (!handled) editor.view.dispatch(editor.state.tr.insertText(ch, from, to));
  }
}
