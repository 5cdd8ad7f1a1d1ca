// A folder's listing on the page side: the files of a host answer as paths with their times and sizes, and a
// listing the page holds brought up to date by what changed since.

import type { ListedFiles, ListingDelta } from "./platformCommands";

/** A file of a folder listing with its modification time (milliseconds) and size (bytes), null when the service gives none. */
export interface TimedPath {
  path: string;
  mtime: number | null;
  size: number | null;
}

/** The files of a host answer, each named by its path in `dir`. */
export function timedPaths(dir: string, listed: ListedFiles, join: (dir: string, name: string) => string): TimedPath[] {
  const { names, mtimes, sizes } = listed;
  return names.map((name, i) => ({ path: join(dir, name), mtime: mtimes[i] ?? null, size: sizes[i] ?? null }));
}

/**
 * The listing `held` with `delta` laid on it: a changed file takes its place, a file gone is dropped, a file added
 * comes after the rest. Files that did not change are the same objects as in `held`.
 */
export function applyListingDelta(
  dir: string,
  held: readonly TimedPath[],
  delta: Pick<ListingDelta, "added" | "changed" | "removed">,
  join: (dir: string, name: string) => string,
): TimedPath[] {
  const changed = new Map(timedPaths(dir, delta.changed, join).map((file) => [file.path, file]));
  const removed = new Set(delta.removed.map((name) => join(dir, name)));
  const files: TimedPath[] = [];
  for (const file of held) {
    if (removed.has(file.path)) continue;
    files.push(changed.get(file.path) ?? file);
  }
  for (const file of timedPaths(dir, delta.added, join)) files.push(file);
  return files;
}
