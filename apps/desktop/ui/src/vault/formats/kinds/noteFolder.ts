// Writing and removing the file of one item of a note folder. An item is addressed by its kind and id: the path
// names it by its id (folder/id.md), and the store's file access takes that path to the file that holds the item
// (`NoteFiles.holderOf`), which differs for a note written elsewhere under a name of its own. A new item's file is
// the one named by its id.

import type { VaultFiles } from "../../io/vaultIO";
import { vaultFile } from "../../io/paths";
import { fileNamedById, type FiledKind } from "../noteFiles";

/** The path that addresses the item, folder/id.md under the vault; fails for an id that is not a safe file name. */
export function notePath(vaultPath: string, kind: FiledKind, id: unknown): string {
  return vaultFile(vaultPath, fileNamedById(kind, id));
}

/** Writes the item's file text. */
export async function writeNote(io: VaultFiles, vaultPath: string, kind: FiledKind, id: unknown, text: string): Promise<void> {
  await io.writeFile(notePath(vaultPath, kind, id), text);
}

/** Removes the item's file; a missing file is an error of the file service. */
export async function deleteNote(io: VaultFiles, vaultPath: string, kind: FiledKind, id: string): Promise<void> {
  await io.deleteFile(notePath(vaultPath, kind, id));
}
