// What the sync and conflict screens call a file of the vault: a note as every view calls it (`noteLabel`: its
// title, else its file's name; a note's file is often named by its id, which tells the user nothing), a content
// calendar entry by its hook, and anything else (a file that holds no loaded note) by its file name.

import type { NoteFiles } from "../vault/formats/noteFiles";
import { idFromFileName } from "../vault/formats/noteFiles";
import { NOTE_KINDS, noteLabel } from "../vault/formats/noteKinds";
import { CONTENT_FOLDERS } from "../vault/state/contentFiles";
import type { Vault } from "../vault/state/vaultModel";
import { conflictFileName } from "./conflictList";

/** The first line of a name, without surrounding blanks (a capture's text may run over many lines). */
function firstLine(text: string): string {
  return text.trim().split("\n", 1)[0].trim();
}

/** `path`: vault-relative; `files`: which file holds each note. */
export function fileLabel(path: string, vault: Vault, files: NoteFiles): string {
  const name = conflictFileName(path);
  let label = "";
  const note = files.noteAt(path);
  if (note) {
    const items = vault[NOTE_KINDS[note.kind].list] as readonly { id: string }[];
    const item = items.find((candidate) => candidate.id === note.id);
    if (item) label = firstLine(noteLabel(note.kind, item, files));
  } else if (path === `${CONTENT_FOLDERS.calendar}/${name}`) {
    const id = idFromFileName(path);
    const entry = vault.content.calendar.find((candidate) => candidate.id === id);
    if (entry && typeof entry.hook === "string") label = firstLine(entry.hook);
  }
  return label || name;
}
