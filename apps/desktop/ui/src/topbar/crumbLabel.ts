// What the breadcrumb calls a navigation entry: a stored note as every view calls it (`noteLabel`), anything else
// (a calendar entry, a note not saved yet, a view alone) by `entryLabel`.

import { entryLabel } from "../navigation/views";
import type { NoteFiles } from "../vault/formats/noteFiles";
import { kindOfOpenedNote, noteLabel } from "../vault/formats/noteKinds";
import type { Vault } from "../vault/state/vaultModel";
import { findNoteById } from "../vault/store/findNote";
import type { ActiveNote } from "../vault/store/storeTypes";

export function crumbLabel(view: string, note: ActiveNote | null, vault: Vault, files: NoteFiles): string {
  const kind = note ? kindOfOpenedNote(view, note) : null;
  // A new note has no file yet: without a title it goes by its view's name, not by an id nobody chose.
  if (note && kind && findNoteById(vault, note.id, kind)) return noteLabel(kind, note, files);
  return entryLabel(view, note);
}
