// Reading and writing the one-file-per-item folders of the vault.

import type { VaultFiles } from "../../io/vaultIO";
import { vaultFile } from "../../io/paths";
import { idFileName } from "../fields";

/** The vault folder of every note kind. */
export const NOTE_FOLDERS = {
  insight: "insights",
  connection: "connections",
  idea: "ideas",
  bigIdea: "big-ideas",
  reference: "reference",
  project: "projects",
  area: "areas",
  moc: "mocs",
  feed: "feed",
  spark: "sparks",
  archive: "archive",
} as const;

export type NoteFolderKind = keyof typeof NOTE_FOLDERS;

/** Path of the item's file, folder/id.md; fails for an id that is not a safe file name. */
export function notePath(vaultPath: string, kind: NoteFolderKind, id: unknown): string {
  return vaultFile(vaultPath, `${NOTE_FOLDERS[kind]}/${idFileName(id)}`);
}

/** Writes an item's file text under folder/id.md. */
export async function writeNote(
  io: VaultFiles,
  vaultPath: string,
  kind: NoteFolderKind,
  id: unknown,
  text: string,
): Promise<void> {
  await io.writeFile(notePath(vaultPath, kind, id), text);
}

/** Removes folder/id.md; a missing file is an error of the file service. */
export async function deleteNote(io: VaultFiles, vaultPath: string, kind: NoteFolderKind, id: string): Promise<void> {
  await io.deleteFile(notePath(vaultPath, kind, id));
}
