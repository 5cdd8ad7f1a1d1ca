// Files the store must never change: notes too large to take in whole. What memory holds of such a note is made
// from its first part only, so writing it back would cut the file short, and removing the file (as a move to the
// archive does after writing the record) would lose everything past that part. Both are refused here, under every
// action, with a text that says why.

import { baseName } from "../io/paths";
import { LARGE_FILE_BYTES } from "../io/vaultIO";
import { sizeText } from "../formats/partialNotes";
import type { OrderedVaultHost } from "./orderedWrites";

/** The refusal of a change to a read-only file; its message is meant for the user. */
export class ReadOnlyFileError extends Error {
  constructor(readonly path: string) {
    super(`Not changed: ${baseName(path)} is larger than ${sizeText(LARGE_FILE_BYTES)}, so it is open read-only and kept as it is on disk.`);
    this.name = "ReadOnlyFileError";
  }
}

/**
 * `host` with writes and deletions of the paths `readOnly` names at the time refused (ReadOnlyFileError). Copies
 * onto such a path (a conflict copy kept in its place) are byte for byte and go through.
 */
export function guardReadOnlyFiles(host: OrderedVaultHost, readOnly: () => ReadonlySet<string>): OrderedVaultHost {
  const refuse = (path: string) => Promise.reject(new ReadOnlyFileError(path));
  return {
    ...host,
    writeFile: (path, text) => (readOnly().has(path) ? refuse(path) : host.writeFile(path, text)),
    writeJsonFile: (path, value) => (readOnly().has(path) ? refuse(path) : host.writeJsonFile(path, value)),
    deleteFile: (path) => (readOnly().has(path) ? refuse(path) : host.deleteFile(path)),
    get pending() {
      return host.pending;
    },
    whenIdle: () => host.whenIdle(),
  };
}
