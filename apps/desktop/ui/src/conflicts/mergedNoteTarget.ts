// Where the user settles a note merged with both versions inside: the editor of its item when it has one, else
// the view that lists it, else the Conflicts view (which shows the note's text).

import { NOTE_FOLDERS, idFromFileName, type NoteFiles } from "../vault/formats/noteFiles";
import { NOTE_KINDS } from "../vault/formats/noteKinds";
import { CONTENT_DIR, CONTENT_FOLDERS } from "../vault/state/contentFiles";
import { findNoteById } from "../vault/store/findNote";
import type { Vault } from "../vault/state/vaultModel";
import type { ActiveNote } from "../vault/store/storeTypes";

export interface NoteTarget {
  view: string;
  note?: ActiveNote;
}

/** `path`: the merged note's file, vault-relative; `files`: which file holds each note. */
export function mergedNoteTarget(path: string, vault: Vault, files: NoteFiles): NoteTarget {
  const note = files.noteAt(path);
  if (note) {
    // An item with an editor opens there; the other kinds are edited where their view lists them.
    const { view, opensNote } = NOTE_KINDS[note.kind];
    if (!opensNote) return { view };
    const item = findNoteById(vault, note.id, note.kind);
    return item ? { view, note: item as ActiveNote } : { view: "conflicts" };
  }
  if (path.startsWith(`${NOTE_FOLDERS.archive}/`)) return { view: "archive" };
  if (path.startsWith(`${CONTENT_FOLDERS.calendar}/`)) {
    const id = idFromFileName(path);
    const entry = vault.content.calendar.find((e) => e.id === id);
    return entry ? { view: "content-editor", note: entry as unknown as ActiveNote } : { view: "content" };
  }
  if (path.startsWith(`${CONTENT_DIR}/`)) return { view: "content" };
  return { view: "conflicts" };
}
