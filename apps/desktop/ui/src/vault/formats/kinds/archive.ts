// Archive records: the archived item's every key, then `archivedAt` and `archiveType`, in the front matter of a file
// named by date, kind and id.

import type { VaultFiles } from "../../io/vaultIO";
import { isPlainFileName, isSafeFileComponent, vaultFile } from "../../io/paths";
import { readFrontmatter, stringifyFrontmatter } from "../frontmatter";
import { checkSafeId, omitKeys, requiredId } from "../fields";
import type { ArchiveRecord } from "../types";
import { NOTE_FOLDERS } from "../noteFiles";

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
  return {
    type: String(data.archiveType),
    archivedAt: String(data.archivedAt),
    item: omitKeys(data, ["archivedAt", "archiveType"]) as ArchiveRecord["item"],
  };
}

export function formatArchive(record: ArchiveRecord): string {
  const data = { ...omitKeys(record.item, ["archivedAt", "archiveType"]), archivedAt: record.archivedAt, archiveType: record.type };
  return stringifyFrontmatter(data, "");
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
