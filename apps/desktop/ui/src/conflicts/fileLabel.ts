// What the sync and conflict screens call a file of the vault: a note by its title (a note's file is named by its
// id, which tells the user nothing), a content calendar entry by its hook, and anything else, or a note without a
// name of its own, by its file name.

import { NOTE_KINDS, kindOfFolder, noteTitle } from "../vault/formats/noteKinds";
import type { Vault } from "../vault/state/vaultModel";
import { conflictFileName } from "./conflictList";

const CALENDAR = ".velmora/content/calendar/";
const NOTE_EXTENSION = ".md";

/** The first line of a name, without surrounding blanks (a capture's text may run over many lines). */
function firstLine(text: string): string {
  return text.trim().split("\n", 1)[0].trim();
}

export function fileLabel(path: string, vault: Vault): string {
  const name = conflictFileName(path);
  if (!name.endsWith(NOTE_EXTENSION)) return name;
  const id = name.slice(0, -NOTE_EXTENSION.length);
  const folder = path.slice(0, Math.max(0, path.lastIndexOf("/")));
  const kind = kindOfFolder(folder);
  let label = "";
  if (kind) {
    const items = vault[NOTE_KINDS[kind].list] as readonly { id: string }[];
    const item = items.find((candidate) => candidate.id === id);
    if (item) label = firstLine(noteTitle(kind, item));
  } else if (path.startsWith(CALENDAR) && folder === CALENDAR.slice(0, -1)) {
    const entry = vault.content.calendar.find((candidate) => candidate.id === id);
    if (entry && typeof entry.hook === "string") label = firstLine(entry.hook);
  }
  return label || name;
}
