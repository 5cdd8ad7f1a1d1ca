// What the vault data layer needs of the host's file service. The store and the loaders take one of these instead
// of importing the bridge, so tests run them over an in-memory vault and the interface runs them over the host.

/** A conflict copy left by sync beside its original; both paths relative to the vault, "/" separated. */
export interface ConflictRecord {
  original: string;
  copy: string;
}

/**
 * Files above this many bytes are never taken in whole by a listing: only their first `LARGE_FILE_HEAD_BYTES` are
 * read, and what is made of them is shown read-only.
 */
export const LARGE_FILE_BYTES = 2 * 1024 * 1024;
export const LARGE_FILE_HEAD_BYTES = 64 * 1024;

/**
 * One file of `readTextFiles`: its text with the size (bytes) and modification time (milliseconds since the epoch)
 * of the file as it was read, `whole` false when the text is only the file's first `LARGE_FILE_HEAD_BYTES`; or the
 * file service's error. `not_utf8` says where the bytes stop being UTF-8 when they do (the text is then not what the
 * file holds, and nothing made from it may be written back).
 */
export type FileText =
  | { path: string; text: string; size: number; mtime: number | null; whole: boolean; not_utf8?: string }
  | { path: string; error: string };

/** The file helpers the note formats and state files use (names and contracts of the host bridge). */
export interface VaultFiles {
  /** The file's text; rejects with the file service's error text. */
  readFile(path: string): Promise<string>;
  /**
   * Many files' texts at once, one entry per path in the order given; files above `LARGE_FILE_BYTES` are answered by
   * their head. Never rejects.
   */
  readTextFiles(paths: readonly string[]): Promise<FileText[]>;
  /** Creates or replaces the file; rejects with the file service's error text. */
  writeFile(path: string, text: string): Promise<void>;
  /** Removes the file; a missing file is an error of the file service. */
  deleteFile(path: string): Promise<void>;
  /** Paths of the folder's ".md" files; a missing or unreadable folder answers []. Never rejects. */
  listDir(folder: string): Promise<string[]>;
  /**
   * `listDir`'s paths, each with its modification time and size (null where the service gives none), taken in one
   * listing of the folder. Never rejects.
   */
  listDirWithTimes(folder: string): Promise<TimedPath[]>;
  /**
   * `listDirWithTimes` with a digest that stands for exactly that listing. `known` is the listing the caller holds
   * (as an earlier answer gave it): when the folder is still listed so, the files are not sent again (null);
   * otherwise the files now, which the host may send as what changed since `known`. A folder that cannot be listed
   * gives no files and a null digest. Never rejects.
   */
  listDirUnlessUnchanged(folder: string, known: HeldListing | null): Promise<{ digest: string | null; files: TimedPath[] | null }>;
  /** The parsed JSON of the file, or null when it cannot be read or parsed. Never rejects. */
  readJsonFile<T = unknown>(path: string): Promise<T | null>;
  /** Writes the value as JSON with a two-space indent and no final newline. */
  writeJsonFile(path: string, value: unknown): Promise<void>;
  /** Creates the folder and its missing parents unless something of that name exists. */
  ensureDir(folder: string): Promise<void>;
  exists(path: string): Promise<boolean>;
}

/** A folder's listing as the caller holds it: its files and the digest they were given with. */
export interface HeldListing {
  digest: string;
  files: readonly TimedPath[];
}

/** A file path with its modification time in milliseconds since the epoch and its size in bytes, null when unknown. */
export interface TimedPath {
  path: string;
  mtime: number | null;
  size: number | null;
}

/** What `stampFolders` answers: one stamp per folder, one time (or null) per file, in the order asked. */
export interface FolderStamps {
  folders: string[];
  files: (number | null)[];
}

/** Everything the vault store reaches outside memory; the sync store reaches the vault's files through the vault store. */
export interface VaultHost extends VaultFiles {
  /** Every conflict copy below the vault. Never rejects. */
  scanConflictFiles(vaultPath: string): Promise<ConflictRecord[]>;
  /** The names of every entry of the folder (files of any extension); rejects when the folder cannot be listed. */
  listFileNames(folder: string): Promise<string[]>;
  /** The file's modification time in milliseconds since the epoch, or null when the service gives none. */
  modifiedTime(path: string): Promise<number | null>;
  /**
   * For each folder, a stamp that changes exactly when the names of its ".md" files or their modification times to
   * the second change (a folder that cannot be listed counts as empty); for each file, its modification time or
   * null. Rejects when the host cannot answer.
   */
  stampFolders(folders: readonly string[], files: readonly string[]): Promise<FolderStamps>;
  /** Replaces `to` with the bytes of `from`, unchanged. */
  copyFile(from: string, to: string): Promise<void>;
}

/** Per-installation preferences (the web view's local storage). Every access is guarded by the caller. */
export interface PreferenceStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}
