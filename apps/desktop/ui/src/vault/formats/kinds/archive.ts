// Archive records: the archived item's every key, then `archivedAt`, `archiveType` and the text of the item's file
// (`archivedFileText`), in the front matter of a file named by date, kind and id.

import { LARGE_FILE_BYTES, type VaultFiles } from "../../io/vaultIO";
import { isPlainFileName, isSafeFileComponent, vaultFile } from "../../io/paths";
import { readFrontmatter, stringifyFrontmatter } from "../frontmatter";
import { checkSafeId, omitKeys, requiredId } from "../fields";
import { markReadFromText } from "../readOrigin";
import type { ArchiveRecord } from "../types";
import { NOTE_FOLDERS } from "../noteFiles";

/** The keys an archive file adds to the item's: when and what was archived, and the item's file as it was. */
const RECORD_KEYS = ["archivedAt", "archiveType", "archivedFileText"];

/** The characters Windows refuses in file names. */
export const WIN_ILLEGAL = /[:*?"<>|]/g;

/** date-kind-id.md, with every character of `WIN_ILLEGAL` turned into "-". */
export function archiveFilename(date: string, kind: string, id: string): string {
  return `${date}-${kind}-${id}`.replace(WIN_ILLEGAL, "-") + ".md";
}

/**
 * The record, or null when `archiveType` or `archivedAt` is missing. Fails when the front matter does not parse and
 * when the archived item has no id: restoring or deleting works by item id, so it could never be told apart.
 */
export function parseArchive(text: string): ArchiveRecord | null {
  const { data, error } = readFrontmatter(text);
  if (error !== undefined) throw new Error(`Front matter does not parse: ${error}`);
  if (!data.archiveType || !data.archivedAt) return null;
  checkSafeId(requiredId(data));
  const record: ArchiveRecord = {
    type: String(data.archiveType),
    archivedAt: String(data.archivedAt),
    item: omitKeys(data, RECORD_KEYS) as ArchiveRecord["item"],
  };
  if (typeof data.archivedFileText === "string") record.fileText = data.archivedFileText;
  return record;
}

/** The UTF-8 size of a text in bytes. */
function utf8Size(text: string): number {
  let size = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code < 0x80) size += 1;
    else if (code < 0x800) size += 2;
    else if (code >= 0xd800 && code <= 0xdbff && (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
      // A pair of surrogates: one character of four bytes.
      size += 4;
      i++;
    } else size += 3;
  }
  return size;
}

/**
 * The record's file text. The item's file text comes last, and only when the record stays small enough for a load
 * to read it whole: it holds the item's text fields once already, and a record read only in part is no record, so
 * the item would drop out of the archive. Without it the item is restored in the program's layout.
 */
export function formatArchive(record: ArchiveRecord): string {
  const data = { ...omitKeys(record.item, RECORD_KEYS), archivedAt: record.archivedAt, archiveType: record.type };
  if (record.fileText !== undefined) {
    const text = stringifyFrontmatter({ ...data, archivedFileText: record.fileText }, "");
    if (utf8Size(text) <= LARGE_FILE_BYTES) return text;
  }
  return stringifyFrontmatter(data, "");
}

/**
 * The item a record puts back, as read from the file it was archived from: written by its kind's writer it gives that
 * file again, byte for byte, with only what the record itself changed since (a file without front matter stays
 * without). `read` is the kind's reader. A record without its file, or whose file is not the item's, gives the item
 * as the record holds it, written in the program's layout. So does a file whose front matter does not read (it does
 * not parse, or its aliases expand too far): a reader that needs no id takes it with an empty record, and a save of
 * the item would walk every copy its aliases stand for.
 */
export function restoredItem(record: ArchiveRecord, read: (text: string) => object | null): ArchiveRecord["item"] {
  const item = { ...record.item };
  const text = record.fileText;
  if (text === undefined || readFrontmatter(text).error !== undefined) return item;
  let asRead: Record<string, unknown> | null;
  try {
    asRead = read(text) as Record<string, unknown> | null;
  } catch {
    return item;
  }
  if (asRead === null) return item;
  // A file without an id is known by its file name, which names the item's id.
  if (asRead.id === undefined || asRead.id === null || asRead.id === "") {
    asRead = { id: item.id, ...asRead };
    asRead.id = item.id;
  }
  if (String(asRead.id) !== String(item.id)) return item;
  return markReadFromText(item, text, asRead);
}

/**
 * `item` as a load finds it once its kind writes it as `text`: what the kind's `read` makes of that text (known by the
 * item's id where the text names none), marked as read from it, so that writing it gives `text` again. A record
 * written by hand may lack keys its kind's views count on (an insight's `links`), which the reader fills in as it
 * does for any file. Null when the reader refuses the text or finds another id in it.
 */
export function readBack(item: ArchiveRecord["item"], text: string, read: (text: string) => object | null): ArchiveRecord["item"] | null {
  let asRead: Record<string, unknown> | null;
  try {
    asRead = read(text) as Record<string, unknown> | null;
  } catch {
    return null;
  }
  if (asRead === null) return null;
  if (asRead.id === undefined || asRead.id === null || asRead.id === "") {
    // The id first, as a load puts the id a file's name gives.
    asRead = { id: item.id, ...asRead };
    asRead.id = item.id;
  }
  if (String(asRead.id) !== String(item.id)) return null;
  return markReadFromText(asRead as ArchiveRecord["item"], text, asRead);
}

function archivePath(vaultPath: string, record: ArchiveRecord): string {
  const name = archiveFilename(record.archivedAt, record.type, String(record.item.id ?? ""));
  // The date and kind come from files too: the whole name must stay one component of the archive folder.
  if (!isSafeFileComponent(record.item.id) || !isPlainFileName(name)) {
    throw new Error(`Refusing an archive file name that is not safe: ${JSON.stringify(name)}`);
  }
  return vaultFile(vaultPath, `${NOTE_FOLDERS.archive}/${name}`);
}

export async function writeArchive(io: VaultFiles, vaultPath: string, record: ArchiveRecord): Promise<void> {
  const text = formatArchive(record);
  await io.writeFile(archivePath(vaultPath, record), text);
}

export async function deleteArchive(io: VaultFiles, vaultPath: string, record: ArchiveRecord): Promise<void> {
  await io.deleteFile(archivePath(vaultPath, record));
}
