// Which loaded file is which item. Actions find an item by its kind and id and write or delete the file that holds
// it (`NoteFiles`), so every item in memory needs an id of its own that stands for one file: two items sharing an
// id would be renamed, archived or deleted together, and only one of their files could ever be written.

import { baseName, isSafeFileComponent } from "../io/paths";
import { idFromFileName } from "./noteFiles";
import { readAs } from "./readOrigin";

/** One file of a note folder and what its reader made of it; `version` tells the file's text from another. */
export interface ReadNote<T> {
  path: string;
  version: string;
  item: T;
}

/** A file of a note folder left out of memory, and why. */
export interface RefusedNote {
  path: string;
  version: string;
  reason: string;
}

/** A loaded item whose file is not named by its id (a note written elsewhere): where its file really is. */
export interface FiledElsewhere {
  id: string;
  path: string;
}

export type IdentityRule =
  /** The item must carry its own id (its reader refuses a file without one). */
  | "own-id"
  /** A file without an id is known by its file name; nothing is written back until the user saves it. */
  | "id-from-file-name";

function isMissing(id: unknown): boolean {
  return id === undefined || id === null || id === "";
}

/** An id read from YAML as text (a number or a date stays what it names); null for a list, a record or a flag. */
function idText(id: unknown): string | null {
  return typeof id === "string" ? id : typeof id === "number" && Number.isFinite(id) ? String(id) : null;
}

/**
 * Gives every read item one id of its own, in the order given (file-name order): an item without an id takes its
 * file name under "id-from-file-name"; an id that is not a text or cannot name a file leaves the file out with the
 * reason. Of several files with one id only one loads: the file named by the id, else the first; the others are
 * left out with the reason. `elsewhere` names the loaded items whose file is not named by their id, so that their
 * saves and deletions go to that file instead of making a second one; `paths` names each item's file.
 */
export function identifyNotes<T extends object>(
  read: readonly ReadNote<T>[],
  rule: IdentityRule,
): { items: T[]; paths: string[]; refused: RefusedNote[]; elsewhere: FiledElsewhere[] } {
  const refused: RefusedNote[] = [];
  // Each with the id its file's name stands for (null when the name could not be an id), worked out once.
  const named: { path: string; version: string; id: string; item: T; fileId: string | null }[] = [];
  for (const { path, version, item } of read) {
    const own = (item as { id?: unknown }).id;
    const fileId = idFromFileName(path);
    let id: string | null;
    let identified: T = item;
    if (isMissing(own)) {
      id = rule === "id-from-file-name" ? fileId : null;
      if (id === null) {
        refused.push({ path, version, reason: "Missing required field: id" });
        continue;
      }
      // The id first, as the program writes it. A save leaves it out of the file all the same: the file's name
      // stays its id (an `id: null` key keeps its place and its value).
      const copy: Record<string, unknown> = { id, ...item };
      copy.id = id;
      identified = readAs(copy as T);
    } else {
      id = idText(own);
      if (id === null) {
        refused.push({ path, version, reason: `The id is not a text: ${JSON.stringify(own)}` });
        continue;
      }
      if (id !== own) identified = { ...item, id };
    }
    // An id that is its file's name was found safe with the name (nearly every note's).
    if (id !== fileId && !isSafeFileComponent(id)) {
      refused.push({ path, version, reason: `Unsafe id refused: ${JSON.stringify(id)}` });
      continue;
    }
    named.push({ path, version, id, item: identified, fileId });
  }

  const holders = new Map<string, (typeof named)[number]>();
  for (const note of named) {
    const holder = holders.get(note.id);
    if (holder === undefined || (holder.fileId !== note.id && note.fileId === note.id)) holders.set(note.id, note);
  }
  const items: T[] = [];
  const paths: string[] = [];
  const elsewhere: FiledElsewhere[] = [];
  for (const note of named) {
    const holder = holders.get(note.id)!;
    if (holder === note) {
      items.push(note.item);
      paths.push(note.path);
      if (note.fileId !== note.id) elsewhere.push({ id: note.id, path: note.path });
    } else refused.push({ path: note.path, version: note.version, reason: `Same id as ${baseName(holder.path)} ("${note.id}"): only that file is loaded` });
  }
  if (refused.length > 1) {
    const order = new Map(read.map((r, i) => [r.path, i]));
    refused.sort((a, b) => order.get(a.path)! - order.get(b.path)!);
  }
  return { items, paths, refused, elsewhere };
}
