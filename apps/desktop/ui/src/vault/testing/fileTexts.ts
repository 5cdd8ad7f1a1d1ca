// What the host's batched read answers for a file's bytes, for the test doubles of the vault host.

import { utf8Trouble, withoutCutSequence } from "../../bridge/testing/textHead";
import { LARGE_FILE_BYTES, LARGE_FILE_HEAD_BYTES, type FileText, type FolderStamps, type TimedPath } from "../io/vaultIO";

/** The entry of a file holding `bytes`: its whole text, or its head when it is larger than the whole-text limit. */
export function fileText(path: string, bytes: Uint8Array, mtime: number | null): FileText {
  const whole = bytes.length <= LARGE_FILE_BYTES;
  const head = whole ? bytes : bytes.subarray(0, LARGE_FILE_HEAD_BYTES);
  const read = whole ? head : head.subarray(0, withoutCutSequence(head));
  const text = new TextDecoder().decode(read);
  const trouble = utf8Trouble(read);
  return trouble === undefined ? { path, text, size: bytes.length, mtime, whole } : { path, text, size: bytes.length, mtime, whole, not_utf8: trouble };
}

/** `stampFolders` over a double's own listing and times: the sorted lines themselves stand for the host's digest. */
export async function stampsOf(
  host: { listDirWithTimes(folder: string): Promise<TimedPath[]>; modifiedTime(path: string): Promise<number | null> },
  folders: readonly string[],
  files: readonly string[],
): Promise<FolderStamps> {
  const stamps: string[] = [];
  for (const folder of folders) {
    const lines = (await host.listDirWithTimes(folder)).map(
      (e) => `${e.path.slice(e.path.lastIndexOf("/") + 1)}:${e.mtime === null ? 0 : Math.floor(e.mtime / 1000)}`,
    );
    stamps.push(`${lines.length}/${lines.sort().join("\n")}`);
  }
  const times: (number | null)[] = [];
  for (const path of files) times.push(await host.modifiedTime(path).catch(() => null));
  return { folders: stamps, files: times };
}

/** `listDirUnlessUnchanged` over a double's own listing: the listing's JSON text stands for the host's digest. */
export async function listingUnlessUnchanged(
  host: { listDirWithTimes(folder: string): Promise<TimedPath[]>; exists(path: string): Promise<boolean> },
  folder: string,
  known: string | null,
): Promise<{ digest: string | null; files: TimedPath[] | null }> {
  const files = await host.listDirWithTimes(folder);
  if (files.length === 0 && !(await host.exists(folder))) return { digest: null, files: [] };
  const digest = JSON.stringify(files);
  return digest === known ? { digest, files: null } : { digest, files };
}
