// Measures how faithfully the field keeps a note: whether loading and saving it unchanged gives the same text, and
// whether the edits a user makes (a word typed into a paragraph, Enter in a list item or a paragraph, Backspace at a
// paragraph's start, a block deleted next to an edit, a pause after a typed space, bold or a link next to a hard
// break, a key pressed with a read-only block selected) change the note only inside the blocks they touch.

import { docToMarkdown } from "../markdownIO";
import { EDIT_KINDS, type EditKind, type MeasuredEdit, editsOf } from "./fidelityEdits";
import { createTestEditor } from "./testEditor";

export { TYPED_WORD, isExact } from "./fidelityEdits";
export type { EditKind, MeasuredEdit } from "./fidelityEdits";
export { EDIT_KINDS };

export interface NoteFidelity {
  roundTrip: string;
  edits: MeasuredEdit[];
}

/** `maxEdits` bounds the edits of each kind in a long note. */
export function measureNote(text: string, maxEdits = Infinity, kinds: readonly EditKind[] = EDIT_KINDS): NoteFidelity {
  const editor = createTestEditor(text);
  try {
    const roundTrip = docToMarkdown(editor);
    const edits = kinds.flatMap((kind) => editsOf(kind, editor, text, maxEdits));
    return { roundTrip, edits };
  } finally {
    editor.destroy();
  }
}
