// What the vault data layer needs of the host's file service. The store and the loaders take one of these instead
// of importing the bridge, so tests run them over an in-memory vault and the interface runs them over the host.

/** A conflict copy left by sync beside its original; both paths relative to the vault, "/" separated. */
export interface ConflictRecord {
  original: string;
  copy: string;
}

/** The file helpers the note formats and state files use (names and contracts of the host bridge). */
export interface VaultFiles {
  /** The file's text; rejects with the file service's error text. */
  readFile(path: string): Promise<string>;
  /** Creates or replaces the file; rejects with the file service's error text. */
  writeFile(path: string, text: string): Promise<void>;
  /** Removes the file; a missing file is an error of the file service. */
  deleteFile(path: string): Promise<void>;
  /** Paths of the folder's ".md" files; a missing or unreadable folder answers []. Never rejects. */
  listDir(folder: string): Promise<string[]>;
  /** The parsed JSON of the file, or null when it cannot be read or parsed. Never rejects. */
  readJsonFile<T = unknown>(path: string): Promise<T | null>;
  /** Writes the value as JSON with a two-space indent and no final newline. */
  writeJsonFile(path: string, value: unknown): Promise<void>;
  /** Creates the folder and its missing parents unless something of that name exists. */
  ensureDir(folder: string): Promise<void>;
  exists(path: string): Promise<boolean>;
}

/** A file path with its modification time in milliseconds since the epoch, null when unknown. */
export interface TimedPath {
  path: string;
  mtime: number | null;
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
   * `listDir`'s paths, each with the time `modifiedTime` would give for it (null where that gives none or fails),
   * taken in one listing of the folder. Never rejects.
   */
  listDirWithTimes(folder: string): Promise<TimedPath[]>;
  /** Replaces `to` with the bytes of `from`, unchanged. */
  copyFile(from: string, to: string): Promise<void>;
}

/** Per-installation preferences (the web view's local storage). Every access is guarded by the caller. */
export interface PreferenceStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}
