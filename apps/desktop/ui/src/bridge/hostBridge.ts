// The interface's way to the host: one wrapper per host command, and the vault file helpers over the host's file
// service. Paths are normalised to "/" separators before they go out; command errors reach callers unchanged.

import { errorText, invokeCommand, listenEvent } from "./channel";
import { boundedText } from "./boundedText";
import type {
  GcResult,
  PairingOffer,
  PairingOfferStatus,
  ResetResult,
  SyncActivity,
  SyncConfig,
  SyncPollStatus,
  SyncResult,
} from "./hostCommands";
import type { DirEntry, FileTextColumns, FileTextEntry, FolderStamps } from "./platformCommands";
import { applyListingDelta, timedPaths, type TimedPath } from "./listingDelta";

export type {
  ConflictRecord,
  GcResult,
  PairingOffer,
  ResetResult,
  SyncConfig,
  SyncPollStatus,
  SyncResult,
  VaultSize,
} from "./hostCommands";
export type { DirEntry, FileInfo, FileTextEntry, FolderStamps } from "./platformCommands";

// ---------------------------------------------------------------------------------------------------------------
// Bucket settings as the interface's forms hold them.

export interface SyncConfigForm {
  bucket: string;
  accountId: string;
  accessKeyId: string;
  secretKey: string;
  pollIntervalSecs: number;
  watchDebounceSecs: number;
}

export const EMPTY_SYNC_CONFIG_FORM: SyncConfigForm = {
  bucket: "",
  accountId: "",
  accessKeyId: "",
  secretKey: "",
  pollIntervalSecs: 5,
  watchDebounceSecs: 2,
};

/** The host's snake_case record for a form, field for field. */
export function syncConfigFromForm(form: SyncConfigForm): SyncConfig {
  return {
    bucket: form.bucket,
    account_id: form.accountId,
    access_key_id: form.accessKeyId,
    secret_key: form.secretKey,
    poll_interval_secs: form.pollIntervalSecs,
    watch_debounce_secs: form.watchDebounceSecs,
  };
}

// ---------------------------------------------------------------------------------------------------------------
// Command wrappers: each sends exactly the command's argument object and passes its answer on.

export const pickFolder = () => invokeCommand("pick_folder");
export const checkVault = (path: string) => invokeCommand("check_vault", { path });
export const openVaultScope = (path: string) => invokeCommand("open_vault_scope", { path });
export const initVault = (path: string) => invokeCommand("init_vault", { path });
export const saveSyncConfig = (vaultPath: string, settings: SyncConfigForm) =>
  invokeCommand("save_sync_config", { vaultPath, config: syncConfigFromForm(settings) });
export const unlockSync = (vaultPath: string, passphrase: string, remember: boolean) =>
  invokeCommand("unlock_sync", { vaultPath, passphrase, remember });
export const syncNow = (vaultPath: string): Promise<SyncResult> => invokeCommand("sync_now", { vaultPath });
export const triggerSync = () => invokeCommand("trigger_sync");
export const gcBlobs = (vaultPath: string): Promise<GcResult> => invokeCommand("gc_blobs", { vaultPath });
export const resetSyncCloud = (vaultPath: string): Promise<ResetResult> =>
  invokeCommand("reset_sync_cloud", { vaultPath });
export const setAutoSync = (vaultPath: string, intervalSecs: number) =>
  invokeCommand("set_auto_sync", { vaultPath, intervalSecs });
export const setFileWatch = (vaultPath: string, debounceSecs: number) =>
  invokeCommand("set_file_watch", { vaultPath, debounceSecs });
export const tryAutoUnlock = (vaultPath: string) => invokeCommand("try_auto_unlock", { vaultPath });
export const forgetKeychainKey = (vaultPath: string) => invokeCommand("forget_keychain_key", { vaultPath });
export const validateR2Config = (bucket: string, accountId: string, accessKeyId: string, secretKey: string) =>
  invokeCommand("validate_r2_config", { bucket, accountId, accessKeyId, secretKey });
export const generatePairingPayload = (vaultPath: string): Promise<PairingOffer> =>
  invokeCommand("generate_pairing_payload", { vaultPath });
export const cancelPairing = () => invokeCommand("cancel_pairing");
export const receivePairing = (vaultPath: string, ip: string, port: number, token: string, passphrase: string) =>
  invokeCommand("receive_pairing", { vaultPath, ip, port, token, passphrase });

// The three commands without a wrapper of their own, for the views that call them directly.
export const pickFile = () => invokeCommand("pick_file");
export const vaultSize = (path: string) => invokeCommand("vault_size", { path });
export const openPath = (path: string) => invokeCommand("open_path", { path });

// Host events of the sync side, each until the returned function is called.
/** Listens to `sync-poll-status`; an error text comes cut to a length the page can show. */
export const onSyncPollStatus = (handler: (status: SyncPollStatus) => void) =>
  listenEvent("sync-poll-status", (status) =>
    handler(status?.status === "error" && typeof status.error === "string" ? { ...status, error: boundedText(status.error) } : status),
  );
export const onSyncActivity = (handler: (activity: SyncActivity) => void) => listenEvent("sync-activity", handler);
export const onSyncKeychainStatus = (handler: (status: { status: "unlocked" | "none" }) => void) =>
  listenEvent("sync-keychain-status", handler);
export const onPairingOfferStatus = (handler: (status: PairingOfferStatus) => void) => listenEvent("pairing-offer-status", handler);

// ---------------------------------------------------------------------------------------------------------------
// Paths.

/**
 * Whether the host's file paths use "\" as a separator. Only Windows does; elsewhere "\" is an ordinary character
 * of a file name and must survive normalisation.
 */
export function hostUsesBackslash(): boolean {
  return typeof navigator !== "undefined" && /\bWindows\b|\bWin(32|64)\b/.test(navigator.userAgent);
}

/** The module's form of a path: "/" separators (on a "\" host) and no trailing "/". */
export function normPath(path: string): string {
  const slashed = hostUsesBackslash() ? path.replace(/\\/g, "/") : path;
  return slashed.replace(/\/+$/, "");
}

function joinPath(folder: string, name: string): string {
  return `${folder}/${name}`;
}

// ---------------------------------------------------------------------------------------------------------------
// Raw file service calls (paths normalised), for the few callers that need more than the helpers below.

export const readDir = (folder: string): Promise<DirEntry[]> => invokeCommand("fs.read_dir", { path: normPath(folder) });

/** The names of every entry of the folder, in listing order; rejects with the file service's error. */
export async function listFileNames(folder: string): Promise<string[]> {
  return (await readDir(folder)).map((e) => e.name);
}

/** Replaces `to` with the exact bytes of `from` (no text decoding on the way). */
export async function copyFile(from: string, to: string): Promise<void> {
  await invokeCommand("fs.copy_file", { from: normPath(from), to: normPath(to) });
}

/** The file's modification time in milliseconds since the epoch, or null when the service gives none. */
export async function modifiedTime(path: string): Promise<number | null> {
  const info = await invokeCommand("fs.stat", { path: normPath(path) });
  return info.mtime;
}

// ---------------------------------------------------------------------------------------------------------------
// Vault file helpers.

/** The file's text (UTF-8; the host drops a byte-order mark and replaces invalid bytes). */
export const readFile = (path: string): Promise<string> => invokeCommand("fs.read_text_file", { path: normPath(path) });

/** Paths per batched read, and batched reads in flight at once: the host reads them on worker threads. */
const READ_BATCH_PATHS = 1000;
const READS_IN_FLIGHT = 4;

/**
 * The texts of many files in few host calls, one entry per path in the order given. A file above `wholeLimit` bytes
 * comes back as its first `headLimit` bytes with `whole` false. A path the host refuses or cannot read gets its
 * error text; when a whole call fails, each of its paths gets that call's error. Never rejects.
 */
export async function readTextFiles(paths: readonly string[], wholeLimit: number, headLimit: number): Promise<FileTextEntry[]> {
  const normalised = paths.map(normPath);
  const answers: FileTextEntry[] = new Array(normalised.length);
  let next = 0;
  // Each worker takes the next batch and asks again for whatever part of it the host left for a later answer.
  const worker = async () => {
    while (next < normalised.length) {
      let from = next;
      const to = Math.min(from + READ_BATCH_PATHS, normalised.length);
      next = to;
      while (from < to) {
        let answered: number;
        try {
          const columns = await invokeCommand("fs.read_text_files", { paths: normalised.slice(from, to), wholeLimit, headLimit });
          answered = takeTextColumns(columns, normalised, from, to, answers);
        } catch (e) {
          const error = errorText(e);
          for (let i = from; i < to; i++) answers[i] = { path: normalised[i], error };
          break;
        }
        if (answered === 0) {
          // A host that answers nothing would be asked for ever: count what is left as unread.
          for (let i = from; i < to; i++) answers[i] = { path: normalised[i], error: "no answer for this file" };
          break;
        }
        from += answered;
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(READS_IN_FLIGHT, Math.ceil(normalised.length / READ_BATCH_PATHS)) }, worker));
  return answers;
}

/**
 * Lays the host's answer for `paths[from]` onward (at most up to `to`) into `answers`, one entry per file; answers
 * how many files it answered. An answer whose lists are not of one length, or whose entry is neither a text nor an
 * error, is not one the host gives: it throws, and the call counts as failed.
 */
function takeTextColumns(columns: FileTextColumns, paths: readonly string[], from: number, to: number, answers: FileTextEntry[]): number {
  const { texts, sizes, mtimes, whole, errors, notUtf8 } = columns;
  const count = Array.isArray(texts) ? texts.length : -1;
  if (count < 0 || ![sizes, mtimes, whole].every((list) => Array.isArray(list) && list.length === count)) {
    throw "the host answered a read in another form";
  }
  const answered = Math.min(count, to - from);
  for (let i = 0; i < answered; i++) {
    const path = paths[from + i];
    const text = texts[i];
    const error = errors?.[i];
    if (typeof text === "string") {
      const where = notUtf8?.[i];
      const entry: FileTextEntry = { path, text, size: sizes[i] ?? 0, mtime: mtimes[i] ?? null, whole: whole[i] === true };
      answers[from + i] = where === undefined ? entry : { ...entry, not_utf8: where };
    } else if (typeof error === "string") answers[from + i] = { path, error };
    else throw "the host answered a read in another form";
  }
  return answered;
}

/** Creates or replaces the file with `text`. The host writes a temporary file first, so a crash never truncates. */
export async function writeFile(path: string, text: string): Promise<void> {
  await invokeCommand("fs.write_text_file", { path: normPath(path), contents: text });
}

export async function deleteFile(path: string): Promise<void> {
  await invokeCommand("fs.remove", { path: normPath(path) });
}

/** The existence test of the file service, with the path as given. */
export const exists = (path: string): Promise<boolean> => invokeCommand("fs.exists", { path });

const MISSING_FOLDER_PHRASES = ["not found", "no such file", "does not exist", "os error 2"];

export type { TimedPath } from "./listingDelta";

/** A folder's listing with the digest that stands for it; `files` is null when it equals the digest given. */
export interface DigestedListing {
  digest: string | null;
  files: TimedPath[] | null;
}

/** A folder's listing as the page holds it: its files and the digest the host gave them. */
export interface HeldListing {
  digest: string;
  files: readonly TimedPath[];
}

/**
 * The folder's ".md" files (not subfolders), with their times, and the digest of that listing. With `known`, the
 * listing the caller holds: when nothing changed the files are not sent again (null), and when the host still keeps
 * that listing only what changed crosses the bridge and is laid on `known.files` here. Never rejects: a folder that
 * cannot be listed gives no files and no digest.
 */
export async function listDirUnlessUnchanged(folder: string, known: HeldListing | null): Promise<DigestedListing> {
  const dir = normPath(folder);
  try {
    const listed = await invokeCommand("fs.list_files", known === null ? { path: dir, suffix: ".md" } : { path: dir, suffix: ".md", since: known.digest });
    if ("unchanged" in listed) return { digest: listed.digest, files: null };
    if ("since" in listed) {
      // An answer for another listing than the one held cannot be laid on it: ask for the whole listing.
      if (known === null || listed.since !== known.digest) return listDirUnlessUnchanged(folder, null);
      return { digest: listed.digest, files: applyListingDelta(dir, known.files, listed, joinPath) };
    }
    return { digest: listed.digest, files: timedPaths(dir, listed, joinPath) };
  } catch (e) {
    const text = errorText(e).toLowerCase();
    if (!MISSING_FOLDER_PHRASES.some((phrase) => text.includes(phrase))) {
      console.error(`listDir: unexpected error reading "${dir}":`, e);
    }
    return { digest: null, files: [] };
  }
}

/** The folder's ".md" files (not subfolders) in listing order, with their times. Never rejects. */
async function listMarkdownEntries(folder: string): Promise<TimedPath[]> {
  return (await listDirUnlessUnchanged(folder, null)).files ?? [];
}

/** Paths of the folder's ".md" files (not subfolders), in listing order. Never rejects. */
export async function listDir(folder: string): Promise<string[]> {
  return (await listMarkdownEntries(folder)).map((e) => e.path);
}

/**
 * `listDir` with each file's modification time from the same listing: one host call for the whole folder instead
 * of one `modifiedTime` per file. Never rejects.
 */
export const listDirWithTimes = (folder: string): Promise<TimedPath[]> => listMarkdownEntries(folder);

/**
 * For each folder, a stamp that changes exactly when the names of its ".md" files or their modification times to
 * the second do (a folder that cannot be listed counts as empty); for each file, its modification time or null.
 * One host call, whatever the number of notes. Rejects with the host's error.
 */
export async function stampFolders(folders: readonly string[], files: readonly string[]): Promise<FolderStamps> {
  return invokeCommand("fs.stamp_folders", { folders: folders.map(normPath), files: files.map(normPath), suffix: ".md" });
}

/**
 * Every file below the folder whose name holds `part`, relative to the folder with "/" separators, depth-first in
 * listing order. The host walks the tree (links not followed, folders it cannot open passed over) and answers only
 * those names, so a vault of many notes costs one call and no listing crosses the bridge. Never rejects: a folder
 * that cannot be walked answers [].
 */
export async function findFiles(folder: string, part: string): Promise<string[]> {
  try {
    return await invokeCommand("fs.find_files", { path: normPath(folder), part });
  } catch {
    return [];
  }
}

/** The parsed JSON of the file, or null when it cannot be read or parsed. Never rejects. */
export async function readJsonFile<T = unknown>(path: string): Promise<T | null> {
  const file = normPath(path);
  let text: string;
  try {
    text = await readFile(file);
  } catch {
    return null;
  }
  try {
    return JSON.parse(text) as T;
  } catch {
    // Only the path: the parser's message quotes the file's text, which may hold a secret.
    console.warn(`readJsonFile: JSON parse error in "${file}"`);
    return null;
  }
}

/** Writes the value as JSON with a two-space indent and no newline at the end. */
export async function writeJsonFile(path: string, value: unknown): Promise<void> {
  await writeFile(path, JSON.stringify(value, null, 2));
}

/** Creates the folder with its missing parents unless something of that name exists. */
export async function ensureDir(folder: string): Promise<void> {
  const dir = normPath(folder);
  if (await invokeCommand("fs.exists", { path: dir })) return;
  await invokeCommand("fs.mkdir", { path: dir, recursive: true });
}
