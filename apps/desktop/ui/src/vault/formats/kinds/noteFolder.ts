// Writing and removing the file of one item of a note folder. An item is addressed by its kind and id, and the
// vault's `NoteFiles` names the file that holds it: folder/id.md, or the file a note written elsewhere keeps under a
// name of its own. A new item's file is the one named by its id.

import type { VaultFiles } from "../../io/vaultIO";
import type { FiledKind, NoteFiles } from "../noteFiles";

/** Writes the item's file text. */
export async function writeNote(io: VaultFiles, files: NoteFiles, kind: FiledKind, id: string, text: string): Promise<void> {
  await io.writeFile(files.pathOf(kind, id), text);
}

/** Removes the item's file; a missing file is an error of the file service. */
export async function deleteNote(io: VaultFiles, files: NoteFiles, kind: FiledKind, id: string): Promise<void> {
  await io.deleteFile(files.pathOf(kind, id));
}
