// Typing while a piece the field keeps as written is selected (a table, an HTML block, a link or embed between
// double brackets, ...). A click selects such a piece, and the editor would replace a selection with the key typed:
// one letter would take a whole table out of the note. Instead the letter goes after the piece, in a new paragraph
// after a block or beside an inline piece, and the caret follows it. Removing a piece takes Delete or Backspace,
// and undo brings it back.

import { Extension } from "@tiptap/core";
import { NodeSelection, Plugin, PluginKey, TextSelection } from "@tiptap/pm/state";

const KEPT_PIECES = new Set(["sourceBlock", "sourceInline"]);

export const KeptPieceTyping = Extension.create({
  name: "keptPieceTyping",
  // Before the typing rules, which would otherwise see the letter first.
  priority: 1000,

  addProseMirrorPlugins() {
    return [
      new Plugin({
        key: new PluginKey("keptPieceTyping"),
        props: {
          handleTextInput(view, _from, _to, text) {
            const { selection, schema } = view.state;
            if (!(selection instanceof NodeSelection) || !KEPT_PIECES.has(selection.node.type.name)) return false;
            const tr = view.state.tr;
            if (selection.node.isInline) {
              tr.insertText(text, selection.to);
              tr.setSelection(TextSelection.create(tr.doc, selection.to + text.length));
            } else {
              const paragraph = schema.nodes.paragraph.create(null, schema.text(text));
              tr.insert(selection.to, paragraph);
              tr.setSelection(TextSelection.create(tr.doc, selection.to + 1 + text.length));
            }
            view.dispatch(tr.scrollIntoView());
            return true;
          },
        },
      }),
    ];
  },
});
