// Reaching the list and the file of an item of the kinds the store archives, restores and saves.

import { writeArchive } from "../../formats/kinds/archive";
import type { NoteFiles } from "../../formats/noteFiles";
import { NOTE_KINDS } from "../../formats/noteKinds";
import { ARCHIVE_KINDS, type ArchiveKind, type ArchiveRecord } from "../../formats/types";
import type { VaultFiles } from "../../io/vaultIO";
import type { Vault } from "../../state/vaultModel";
import type { StoreKernel } from "../kernel";

export function isArchiveKind(kind: string): kind is ArchiveKind {
  return (ARCHIVE_KINDS as readonly string[]).includes(kind);
}

type WithId = { id: string };

export function listOf<T extends WithId>(vault: Vault, kind: ArchiveKind): T[] {
  return vault[NOTE_KINDS[kind].list] as unknown as T[];
}

/** The archive record of an item of `kind` archived on `date`, with its file's text as a save of the item writes it. */
export function archiveRecordOf(kind: ArchiveKind, item: WithId, date: string): ArchiveRecord & { type: ArchiveKind } {
  return { type: kind, archivedAt: date, item: { ...item }, fileText: NOTE_KINDS[kind].format(item as never) };
}

/**
 * Writes the record with the text the item's file holds as it is archived, so that a restore gives back the very
 * bytes another tool wrote (its body laid out as it was too); a file that cannot be read leaves the record's own.
 * The record in memory takes that text too: a restore before the vault is read again writes the same bytes.
 */
export async function writeArchiveRecord(io: VaultFiles, files: NoteFiles, record: ArchiveRecord & { type: ArchiveKind }): Promise<void> {
  try {
    record.fileText = await io.readFile(files.pathOf(record.type, record.item.id));
  } catch {
    // Gone, or not to be read: the text a save of the item writes.
  }
  await writeArchive(io, files.vaultPath, record);
}

/** The list with the item replaced in place, or put at the front when it is not there. */
export function upsert<T extends WithId>(list: readonly T[], item: T): T[] {
  return list.some((x) => x.id === item.id) ? list.map((x) => (x.id === item.id ? item : x)) : [item, ...list];
}

/** The list with the item replaced in place; unchanged when it is not there. */
export function replaceById<T extends WithId>(list: readonly T[], item: T): T[] {
  return list.map((x) => (x.id === item.id ? item : x));
}

/**
 * Writes an item in the background. A retry writes the item as memory holds it then, and nothing when it has left
 * memory meanwhile (archived or deleted), so a retry never brings back a removed file.
 */
export function persistItem(k: StoreKernel, kind: ArchiveKind, item: WithId, context: string): Promise<boolean> {
  const files = NOTE_KINDS[kind];
  const write = (value: WithId) => files.write(k.io, k.noteFiles(), value as never);
  return k.persist(`${kind}:${item.id}`, context, () => write(item), async () => {
    const current = listOf<WithId>(k.state().vault, kind).find((x) => x.id === item.id);
    if (current) await write(current);
  });
}
