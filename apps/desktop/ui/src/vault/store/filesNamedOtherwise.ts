// Notes written elsewhere can live in a file whose name is not their id ("Meeting notes.md" holding `id: m-17`).
// The writers address an item by its id (folder/id.md); the store's file access sends such a path to the file that
// holds the note (`NoteFiles`), so a save changes that file instead of starting a second one beside it, and
// archiving or deleting the note removes the file it came from.

import type { NoteFiles } from "../formats/noteFiles";
import type { OrderedVaultHost } from "./orderedWrites";

/** `host` with every path taken to the file it stands for in `files` (as the last load found them). */
export function followFilesNamedOtherwise(host: OrderedVaultHost, files: () => NoteFiles): OrderedVaultHost {
  const at = (path: string) => files().holderOf(path);
  return {
    ...host,
    readFile: (path) => host.readFile(at(path)),
    writeFile: (path, text) => host.writeFile(at(path), text),
    deleteFile: (path) => host.deleteFile(at(path)),
    exists: (path) => host.exists(at(path)),
    modifiedTime: (path) => host.modifiedTime(at(path)),
    copyFile: (from, to) => host.copyFile(at(from), at(to)),
    get pending() {
      return host.pending;
    },
    whenIdle: () => host.whenIdle(),
  };
}
