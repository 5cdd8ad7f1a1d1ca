// Notes written elsewhere can live in a file whose name is not their id ("Meeting notes.md" holding `id: m-17`).
// The store's actions name an item's file by its id (folder/id.md); for such a note that path is sent to the file
// the note was read from, so a save changes that file instead of starting a second one beside it, and archiving or
// deleting the note removes the file it came from.

import type { OrderedVaultHost } from "./orderedWrites";

/**
 * `host` with every path `filed` names (folder/id.md of a note filed elsewhere, as the last load found it) taken
 * as the file it names. Other paths pass through unchanged.
 */
export function followFilesNamedOtherwise(host: OrderedVaultHost, filed: () => ReadonlyMap<string, string>): OrderedVaultHost {
  const at = (path: string) => filed().get(path) ?? path;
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
