// Where the user settles a note merged with both versions inside: the editor of its item when it has one, else
// the view that lists it, else the Conflicts view (which shows the note's text).

import { findNoteById } from "../vault/store/findNote";
import type { Vault } from "../vault/state/vaultModel";
import type { ActiveNote } from "../vault/store/storeTypes";

export interface NoteTarget {
  view: string;
  note?: ActiveNote;
}

// Folder, the kind of its items and the editor view.
const EDITED: ReadonlyArray<[folder: string, kind: string, view: string]> = [
  ["insights", "insight", "editor"],
  ["connections", "connection", "connection-editor"],
  ["ideas", "idea", "idea-editor"],
  ["big-ideas", "bigIdea", "idea-editor"],
  ["projects", "project", "project"],
  ["areas", "area", "area"],
];

// Folders whose items are edited where they are listed.
const LISTED: Readonly<Record<string, string>> = {
  reference: "reference",
  mocs: "mocs",
  feed: "feed",
  sparks: "content",
  archive: "archive",
};

const CALENDAR = ".velmora/content/calendar/";

export function mergedNoteTarget(path: string, vault: Vault): NoteTarget {
  const slash = path.lastIndexOf("/");
  const folder = path.slice(0, slash);
  const id = path.slice(slash + 1).replace(/\.md$/, "");
  for (const [dir, kind, view] of EDITED) {
    if (folder !== dir) continue;
    const note = findNoteById(vault, id, kind);
    return note ? { view, note: note as ActiveNote } : { view: "conflicts" };
  }
  if (folder in LISTED) return { view: LISTED[folder] };
  if (path.startsWith(CALENDAR)) {
    const entry = vault.content.calendar.find((e) => e.id === id);
    return entry ? { view: "content-editor", note: entry as unknown as ActiveNote } : { view: "content" };
  }
  if (path.startsWith(".velmora/content/")) return { view: "content" };
  return { view: "conflicts" };
}
