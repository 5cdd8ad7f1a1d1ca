// The platform services' commands that the interface calls through the same channel as the host commands. Each
// name is "<service>.<command>". The list of names, with the windows allowed to call each, lives in
// apps/desktop/platform-commands.json, which the host compiles into its permission table; a test keeps this map and
// that file in step.
//
// File paths are absolute. File errors reject with the system's text followed by " (os error N)"; a path outside
// the granted file scope is refused like any other file error.

/**
 * One entry of a folder listing. `isDirectory` follows symbolic links; `isSymlink` tells whether the entry is one.
 * `mtime` is the modification time `fs.stat` gives for the entry's path (milliseconds since the epoch), null for a
 * dangling link or a link that leads out of the file scope.
 */
export interface DirEntry {
  name: string;
  isDirectory: boolean;
  isFile: boolean;
  isSymlink: boolean;
  mtime: number | null;
  /** The size in bytes of a file, told under the same rule as `mtime`; null for anything else. */
  size: number | null;
}

/**
 * One file of a batched read: its text (only its first `headLimit` bytes, `whole` false, when it holds more than
 * `wholeLimit`), with the size and time of the file as it was read; or the file service's error for it. `not_utf8`
 * says where the file's bytes stop being UTF-8 when they do: its text then holds U+FFFD for them and is not what the
 * file holds.
 */
export type FileTextEntry =
  | { path: string; text: string; size: number; mtime: number | null; whole: boolean; not_utf8?: string }
  | { path: string; error: string };

/**
 * A batched read as "fs.read_text_files" answers it: the files read, in the order asked, as lists of one length,
 * index by index (a file that could not be read has null there and `whole` false), with the errors and the
 * not-UTF-8 notes of FileTextEntry keyed by index.
 */
export interface FileTextColumns {
  texts: (string | null)[];
  sizes: (number | null)[];
  mtimes: (number | null)[];
  whole: boolean[];
  errors: Record<string, string>;
  notUtf8: Record<string, string>;
}

/** File metadata, following symbolic links. `mtime` is milliseconds since the epoch, null when unknown. */
export interface FileInfo {
  isDirectory: boolean;
  isFile: boolean;
  size: number;
  mtime: number | null;
}

/** Files of a folder as "fs.list_files" answers them: names, times and sizes, index by index. */
export interface ListedFiles {
  names: string[];
  mtimes: (number | null)[];
  sizes: (number | null)[];
}

/** A folder's whole listing, sorted by name. */
export interface FileListing extends ListedFiles {
  /** Stands for exactly these names, times and sizes. */
  digest: string;
}

/** The answer of "fs.list_files" when the listing's digest is the one the caller holds. */
export interface UnchangedListing {
  digest: string;
  unchanged: true;
}

/** The answer of "fs.list_files" when the caller holds the listing the host sent last (`since`): what changed since. */
export interface ListingDelta {
  digest: string;
  since: string;
  added: ListedFiles;
  changed: ListedFiles;
  removed: string[];
}

/** What "fs.stamp_folders" answers: one stamp per folder asked, one time (or null) per file asked. */
export interface FolderStamps {
  folders: string[];
  files: (number | null)[];
}

export type MessageKind = "info" | "warning" | "error";

export interface PlatformCommandMap {
  // file service
  "fs.exists": { args: { path: string }; result: boolean };
  "fs.mkdir": { args: { path: string; recursive: boolean }; result: null };
  "fs.read_text_file": { args: { path: string }; result: string };
  // the first of `paths` in order (at least one; a bounded number and size), each read as in FileTextEntry
  "fs.read_text_files": { args: { paths: string[]; wholeLimit: number; headLimit: number }; result: FileTextColumns };
  "fs.write_text_file": { args: { path: string; contents: string }; result: null };
  // replaces `to` with the exact bytes of `from`, through a temporary file like a write
  "fs.copy_file": { args: { from: string; to: string }; result: null };
  "fs.read_dir": { args: { path: string }; result: DirEntry[] };
  // the entries that are not folders and whose names end with `suffix`, as three lists of one length; with `since`
  // (the digest of the listing the caller holds) nothing when it is still the listing, and what changed when it is
  // the listing the host sent last
  "fs.list_files": {
    args: { path: string; suffix: string; since?: string };
    result: FileListing | UnchangedListing | ListingDelta;
  };
  // per folder a text that changes exactly when the names or times to the second of those entries do; file times
  "fs.stamp_folders": { args: { folders: string[]; files: string[]; suffix: string }; result: FolderStamps };
  // relative "/" paths of the files below the folder whose names contain `part`; depth first, links not followed
  "fs.find_files": { args: { path: string; part: string }; result: string[] };
  "fs.remove": { args: { path: string }; result: null };
  "fs.stat": { args: { path: string }; result: FileInfo };
  // dialogs: `buttons` "ok" answers true when closed; "ok_cancel" answers true only for OK
  "dialog.message": {
    args: { message: string; title?: string; kind?: MessageKind; buttons?: "ok" | "ok_cancel" };
    result: boolean;
  };
  // windows: `label` names the window acted on; absent means the calling window
  "window.list": { args: undefined; result: string[] };
  "window.show": { args: { label?: string }; result: null };
  "window.hide": { args: { label?: string }; result: null };
  "window.is_visible": { args: { label?: string }; result: boolean };
  "window.start_dragging": { args: undefined; result: null };
  "window.close": { args: undefined; result: null };
  "window.minimize": { args: undefined; result: null };
  "window.maximize": { args: undefined; result: null };
  "window.toggle_maximize": { args: undefined; result: null };
  "window.set_size": { args: { width: number; height: number }; result: null };
  // events between windows: no `target` sends to every window
  "event.emit": { args: { event: string; payload?: unknown; target?: string }; result: null };
  // global shortcut: a press is sent to the registering window as the event "global-shortcut"
  "global_shortcut.register": { args: { shortcut: string }; result: null };
  "global_shortcut.unregister": { args: { shortcut: string }; result: null };
  // URL opener: only http, https, mailto and tel addresses
  "opener.open_url": { args: { url: string }; result: null };
}

export type PlatformCommand = keyof PlatformCommandMap;

export const PLATFORM_COMMANDS: readonly PlatformCommand[] = [
  "fs.exists",
  "fs.mkdir",
  "fs.read_text_file",
  "fs.read_text_files",
  "fs.write_text_file",
  "fs.read_dir",
  "fs.list_files",
  "fs.stamp_folders",
  "fs.find_files",
  "fs.remove",
  "fs.stat",
  "fs.copy_file",
  "dialog.message",
  "window.list",
  "window.show",
  "window.hide",
  "window.is_visible",
  "window.start_dragging",
  "window.close",
  "window.minimize",
  "window.maximize",
  "window.toggle_maximize",
  "window.set_size",
  "event.emit",
  "global_shortcut.register",
  "global_shortcut.unregister",
  "opener.open_url",
];
