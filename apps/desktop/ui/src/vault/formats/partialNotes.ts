// Notes too large to take in whole. Only the head of such a file is read: what its reader makes of that head is
// listed like any note, but it is not the whole note, so it is shown read-only and never written back.

import { LARGE_FILE_HEAD_BYTES } from "../io/vaultIO";

/** What is known of a note read only in part. */
export interface PartialNote {
  /** The file's size in bytes. */
  size: number;
  /** How many bytes of it at most were read. */
  readBytes: number;
}

// A symbol key: no writer or JSON form ever sees it, and the copies the store makes of an item ({...item}) keep it.
const PARTIAL = Symbol("partial note");

/** Marks `item` (in place) as made from the head of a file of `size` bytes; answers it. */
export function markPartial<T extends object>(item: T, size: number): T {
  (item as Record<symbol, PartialNote>)[PARTIAL] = { size, readBytes: LARGE_FILE_HEAD_BYTES };
  return item;
}

/** What is known of the item's file when it was read only in part; null for a note read whole (or no item). */
export function partialNote(item: unknown): PartialNote | null {
  if (item === null || typeof item !== "object") return null;
  return (item as Record<symbol, PartialNote | undefined>)[PARTIAL] ?? null;
}

/** A size in bytes as a person reads it: "812 bytes", "64 KB", "2.4 MB", "1.1 GB". */
export function sizeText(bytes: number): string {
  if (bytes < 1024) return `${bytes} bytes`;
  const units = ["KB", "MB", "GB", "TB"];
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit++;
  }
  return `${value >= 100 || unit === 0 ? Math.round(value) : value.toFixed(1)} ${units[unit]}`;
}
