// Where the user settles a note merged with both versions inside: the editor of its item when it has one, else
// the view that lists it, else the Conflicts view (which shows the note's text).

import { NOTE_FOLDERS } from "../vault/formats/kinds/noteFolder";
import { NOTE_KINDS, kindOfFolder } from "../vault/formats/noteKinds";
import { findNoteById } from "../vault/store/findNote";
import type { Vault } from "../vault/state/vaultModel";
import type { ActiveNote } from "../vault/store/storeTypes";

export interface NoteTarget {
  view: string;
  note?: ActiveNote;
}

const CALENDAR = ".velmora/content/calendar/";

export function mergedNoteTarget(path: string, vault: Vault): NoteTarget {
  const slash = path.lastIndexOf("/");
  const folder = path.slice(0, slash);
  const id = path.slice(slash + 1).replace(/\.md$/, "");
  const kind = kindOfFolder(folder);
  if (kind) {
    // An item with an editor opens there; the other kinds are edited where their view lists them.
    const { view, opensNote } = NOTE_KINDS[kind];
    if (!opensNote) return { view };
    const note = findNoteById(vault, id, kind);
    return note ? { view, note: note as ActiveNote } : { view: "conflicts" };
  }
  if (folder === NOTE_FOLDERS.archive) return { view: "archive" };
  if (path.startsWith(CALENDAR)) {
    const entry = vault.content.calendar.find((e) => e.id === id);
    return entry ? { view: "content-editor", note: entry as unknown as ActiveNote } : { view: "content" };
  }
  if (path.startsWith(".velmora/content/")) return { view: "content" };
  return { view: "conflicts" };
}
