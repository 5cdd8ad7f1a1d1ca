// What an item was read from: the layout of its file (front matter as written, what stands around the body) and
// the item as its reader first made it. A save compares the item with that first form, so that it writes only what
// changed since (see `noteFileText`).

import { noteLayout, type NoteLayout } from "./noteLayout";

/** The layout of the file an item was read from, and the item as read. */
export interface ReadOrigin {
  layout: NoteLayout;
  item: object;
  /** The file's whole text, where it is kept (an item put back from the archive); the layout alone otherwise. */
  text?: string;
}

// A symbol key: no writer or JSON form ever sees it, and the copies the store makes of an item ({...item}) keep it.
const ORIGIN = Symbol("read origin");

type Marked = Record<symbol, ReadOrigin | undefined>;

/** Marks `item` (in place) as read from a file laid out as `layout`, as it is now; answers it. */
export function markRead<T extends object>(item: T, layout: NoteLayout): T {
  (item as Marked)[ORIGIN] = { layout, item };
  return item;
}

/**
 * Marks `item` (in place) as read from the file `text`, which its reader made into `asRead`: saved with no change
 * since, it is that text again, byte for byte (body included). Answers it.
 */
export function markReadFromText<T extends object>(item: T, text: string, asRead: object): T {
  (item as Marked)[ORIGIN] = { layout: noteLayout(text), item: asRead, text };
  return item;
}

/**
 * Makes `copy`, a copy of a freshly read item that completes it (an id taken from the file name), its own first
 * form: what the loader added is not a change of the user's, so a save does not write it into the file.
 */
export function readAs<T extends object>(copy: T): T {
  const origin = (copy as Marked)[ORIGIN];
  if (origin) (copy as Marked)[ORIGIN] = { layout: origin.layout, item: copy };
  return copy;
}

/** What the item was read from; null for an item made by the program (never read from a file). */
export function readOrigin(item: unknown): ReadOrigin | null {
  if (item === null || typeof item !== "object") return null;
  return (item as Marked)[ORIGIN] ?? null;
}
