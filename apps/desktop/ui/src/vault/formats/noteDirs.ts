// Loading a whole note folder, and removing the files of a folder that are no longer wanted.
//
// A load lists the folder (names, times and sizes in one call), reads the texts it needs in batches, and parses
// each text. With a `NoteParseCache` from the load before, a file whose listing shows the time and size it had when
// it was read is not read or parsed again: a load costs what changed, plus one listing.

import type { FileText, TimedPath, VaultFiles } from "../io/vaultIO";
import { baseName, compareText } from "../io/paths";
import { identifyNotes, type FiledElsewhere, type IdentityRule, type ReadNote } from "./itemIdentity";
import { contentVersion, failureReason, unreadableEntry, type UnreadableFile } from "./unreadableFiles";
import { isConflictCopyName } from "../io/conflictCopyName";
import { parseNoteText, withReadMarks, type NoteParse, type PlainNoteParse, type TextRead } from "./noteParse";
import type { BatchParse } from "./parseWorkers";

/**
 * The folder's ".md" files, sorted by name so the order is the same on every machine. Conflict copies are left out:
 * they are the other device's version of a file here, listed under Conflicts, not items of their own.
 */
export async function listNoteFiles(io: VaultFiles, folder: string): Promise<string[]> {
  return (await listNoteFolder(io, folder)).map((file) => file.path);
}

/** `listNoteFiles` with each file's time and size from the same listing. */
export async function listNoteFolder(io: VaultFiles, folder: string): Promise<TimedPath[]> {
  return noteFilesOf(await io.listDirWithTimes(folder));
}

/** The note files of a folder's listing, conflict copies left out, in the order of `sortByFileName`. */
function noteFilesOf(listed: readonly TimedPath[]): TimedPath[] {
  const named = listed.map((file) => ({ file, name: baseName(file.path) })).filter(({ name }) => !isConflictCopyName(name));
  // Each name taken once rather than at every comparison.
  const order = (a: (typeof named)[number], b: (typeof named)[number]) => compareText(a.name, b.name) || compareText(a.file.path, b.file.path);
  // The host lists a folder in this order already: a sort is needed only when it did not.
  if (named.some((entry, i) => i > 0 && order(named[i - 1], entry) > 0)) named.sort(order);
  return named.map(({ file }) => file);
}

/** A loaded item whose aliases count against the vault's load (`aliasCharge`), with its file and what they count. */
export interface ChargedNote<T> {
  path: string;
  version: string;
  item: T;
  charge: number;
}

/** What a note folder gave: its items in file-name order, and the files left out with their reasons. */
export interface NoteDirLoad<T> {
  items: T[];
  unreadable: UnreadableFile[];
  /** The items whose file is not named by their id, each with that file. */
  elsewhere: FiledElsewhere[];
  /** The items whose aliases count against the vault's load, in file-name order (nearly always none). */
  charged: ChargedNote<T>[];
}

/** A folder's load with what it listed: every note file's path, and those read only in part. */
export interface ListedNoteDirLoad<T> extends NoteDirLoad<T> {
  listed: string[];
  partial: string[];
}

export interface NoteDirOptions {
  /** How the items get their ids; without a rule items are taken as read (archive records share item ids). */
  identity?: IdentityRule;
  /** Why a file the reader answers null for is left out; without it such a file is skipped without a word. */
  nullReason?: string;
}

/**
 * Parses of note files kept from one load to the next, each under the time and size its file had when it was read.
 * One cache serves one vault (a path always belongs to the same folder and reader).
 */
export class NoteParseCache {
  // Each parse with the time and size its file had (null when the host did not tell them).
  private readonly entries = new Map<string, { mtime: number | null; size: number | null; parse: unknown; whole: boolean }>();

  /** Whether the file, as listed, has a parse kept under the same time and size (both known). */
  has(file: TimedPath): boolean {
    if (file.mtime === null || file.size === null) return false;
    const kept = this.entries.get(file.path);
    return kept !== undefined && kept.mtime === file.mtime && kept.size === file.size;
  }

  get<T>(path: string): NoteParse<T> | undefined {
    return this.entries.get(path)?.parse as NoteParse<T> | undefined;
  }

  set(read: TextRead, parse: unknown): void {
    // Without a time the parse is kept for this load only: `has` never matches an unknown time.
    this.entries.set(read.path, { mtime: read.mtime, size: read.size, parse, whole: read.whole });
  }

  /** Whether the file's kept parse was made from its whole text (true when nothing is kept). */
  wasReadWhole(path: string): boolean {
    return this.entries.get(path)?.whole ?? true;
  }

  /** Forgets every file that is not in `paths` (removed, or no longer listed). */
  keepOnly(paths: ReadonlySet<string>): void {
    for (const path of [...this.entries.keys()]) if (!paths.has(path)) this.entries.delete(path);
    this.mayHoldUnlisted = false;
  }

  /**
   * Whether the cache may hold files no longer listed: a folder was built the whole way since the last `keepOnly`
   * (one listed as before, or whose few changed notes were built again, lost none).
   */
  mayHoldUnlisted = false;

  get size(): number {
    return this.entries.size;
  }

  // What each folder's last build gave, with the listing it was made from and that listing's digest: a folder
  // listed exactly as before gives the same load (the same lists, so views that compare them draw nothing again),
  // and one whose listing differs only in a few files' times or sizes is built again from those files alone.
  private readonly builds = new Map<string, FolderBuild>();

  /** The folder's last build. */
  lastBuild(folder: string): FolderBuild | undefined {
    return this.builds.get(folder);
  }

  keepBuild(folder: string, build: FolderBuild): void {
    this.builds.set(folder, build);
  }
}

/** One folder's load with what it was made from. */
export interface FolderBuild {
  /** The listing as the page holds it (the host's whole listing, with what changed since laid on it), and its digest. */
  raw: readonly TimedPath[];
  digest: string | null;
  /** The note files in load order. */
  files: readonly TimedPath[];
  load: ListedNoteDirLoad<unknown>;
  /** Some file could not be read: the next load reads the folder again, whatever its listing, to try it again. */
  unread: boolean;
  /** Where each note file stands in `files`; made when first needed. */
  positions?: Map<string, number>;
}

/** The listed files the cache cannot answer for: those a load must read. */
export function filesToRead(files: readonly TimedPath[], cache?: NoteParseCache): string[] {
  return files.filter((file) => !cache?.has(file)).map((file) => file.path);
}

/** The texts of `paths` by path (one batched read). */
export async function readTexts(io: VaultFiles, paths: readonly string[]): Promise<Map<string, FileText>> {
  if (paths.length === 0) return new Map();
  return new Map((await io.readTextFiles(paths)).map((read) => [read.path, read]));
}

/**
 * Every item the reader makes of the listed files, in their order, and every file left out: one that cannot be
 * read, that the reader refuses, or that the identity rule refuses. Texts come from `texts`; a file without one
 * there takes its parse from `cache`. Each text read is parsed and kept in `cache`. Logs nothing; never fails.
 */
export function buildNoteDir<T extends object>(
  folder: string,
  files: readonly TimedPath[],
  texts: ReadonlyMap<string, FileText>,
  reader: (text: string) => T | null,
  options: NoteDirOptions = {},
  cache?: NoteParseCache,
): NoteDirLoad<T> {
  const name = baseName(folder);
  const unreadable: UnreadableFile[] = [];
  const read: ReadNote<T>[] = [];
  const charges = new Map<string, number>();
  for (const { path } of files) {
    const text = texts.get(path);
    let parse: NoteParse<T> | undefined;
    if (text === undefined) {
      parse = cache?.get<T>(path);
      if (parse === undefined) continue;
    } else if ("error" in text) {
      unreadable.push(unreadableEntry(name, path, `Could not be read: ${failureReason(text.error)}`, contentVersion(null)));
      continue;
    } else {
      parse = parseNoteText(text, reader, options.nullReason);
      cache?.set(text, parse);
    }
    if (parse === null) continue;
    if ("reason" in parse) unreadable.push(unreadableEntry(name, path, parse.reason, parse.version));
    else {
      read.push({ path, version: parse.version, item: parse.item });
      if (parse.aliasCharge) charges.set(path, parse.aliasCharge);
    }
  }
  let items = read.map((r) => r.item);
  let paths = read.map((r) => r.path);
  let elsewhere: FiledElsewhere[] = [];
  if (options.identity) {
    const identified = identifyNotes(read, options.identity);
    items = identified.items;
    paths = identified.paths;
    elsewhere = identified.elsewhere;
    for (const r of identified.refused) unreadable.push(unreadableEntry(name, r.path, r.reason, r.version));
  }
  if (unreadable.length > 1) {
    const order = new Map(files.map((file, i) => [file.path, i]));
    unreadable.sort((a, b) => order.get(a.path)! - order.get(b.path)!);
  }
  return { items, unreadable, elsewhere, charged: chargedNotes(items, paths, read, charges) };
}

/** The loaded items (each from the file at the same place in `paths`) whose file's parse has a charge. */
function chargedNotes<T>(items: readonly T[], paths: readonly string[], read: readonly ReadNote<T>[], charges: ReadonlyMap<string, number>): ChargedNote<T>[] {
  if (charges.size === 0) return [];
  const versions = new Map(read.map((r) => [r.path, r.version]));
  const charged: ChargedNote<T>[] = [];
  items.forEach((item, i) => {
    const charge = charges.get(paths[i]);
    if (charge !== undefined) charged.push({ path: paths[i], version: versions.get(paths[i])!, item, charge });
  });
  return charged;
}

/** The paths of the listed files that were read only in part, now or (as `cache` knows) by an earlier load. */
export function partialPaths(files: readonly TimedPath[], texts: ReadonlyMap<string, FileText>, cache?: NoteParseCache): string[] {
  return files
    .filter((file) => {
      const text = texts.get(file.path);
      if (text !== undefined) return "text" in text && !text.whole;
      return cache !== undefined && !cache.wasReadWhole(file.path);
    })
    .map((file) => file.path);
}

/**
 * `buildNoteDir` over one folder on its own: its listing, then batched reads of the files `cache` cannot answer for.
 * With the cache of the load before, a folder whose listing did not change costs one small answer of the host, and
 * one in which a few notes changed (same names, other times or sizes, the same ids) costs those notes. A folder
 * of many files to read has its texts parsed by `elsewhere` when given (workers), each batch it cannot parse
 * being parsed here. Logs nothing; never fails.
 */
export async function loadNoteDir<T extends object>(
  io: VaultFiles,
  folder: string,
  reader: (text: string) => T | null,
  options: NoteDirOptions = {},
  cache?: NoteParseCache,
  elsewhere?: BatchParse,
): Promise<ListedNoteDirLoad<T>> {
  const last = cache?.lastBuild(folder);
  // The host sends the listing only when it differs from the one the last build was made from, and then only what
  // changed when it still holds that listing.
  const held = last && last.digest !== null ? { digest: last.digest, files: last.raw } : null;
  const listing = await io.listDirUnlessUnchanged(folder, held);
  if (listing.files === null && last && !last.unread) return last.load as ListedNoteDirLoad<T>;
  // Listed as before but some file could not be read then: the whole folder is built again to try it again.
  const raw = listing.files ?? last?.raw ?? [];
  const keep = (build: FolderBuild) => {
    cache?.keepBuild(folder, build);
    return build.load as ListedNoteDirLoad<T>;
  };
  if (last && !last.unread && cache) {
    const rebuilt = await rebuildChanged(io, last, raw, reader, options, cache);
    if (rebuilt) return keep({ ...rebuilt, raw, digest: listing.digest, unread: false });
  }
  const files = noteFilesOf(raw);
  if (cache) cache.mayHoldUnlisted = true;
  const parses = cache ?? new NoteParseCache();
  const failed = await readAndParse(io, filesToRead(files, cache), reader, options, parses, elsewhere);
  const partial = partialPaths(files, failed, parses);
  const load = buildNoteDir(folder, files, failed, reader, options, parses);
  return keep({ raw, digest: listing.digest, files, load: { ...load, listed: files.map((file) => file.path), partial }, unread: failed.size > 0 });
}

/** More changed files than this in one folder are built the whole way. */
const FEW_CHANGES = 64;

/**
 * The folder's load made from the last one when the listing holds the same names in the same order and only a few
 * notes changed time or size, each still an item with the same text id as before: those notes are read and parsed
 * and take their old items' places. Null when that does not hold (the caller builds the whole folder).
 */
async function rebuildChanged<T extends object>(
  io: VaultFiles,
  last: FolderBuild,
  raw: readonly TimedPath[],
  reader: (text: string) => T | null,
  options: NoteDirOptions,
  cache: NoteParseCache,
): Promise<Pick<FolderBuild, "files" | "load" | "positions"> | null> {
  if (raw.length !== last.raw.length) return null;
  const positions = last.positions ?? new Map(last.files.map((file, i) => [file.path, i]));
  const changed: TimedPath[] = [];
  for (let i = 0; i < raw.length; i++) {
    const now = raw[i];
    const before = last.raw[i];
    if (now.path !== before.path) return null;
    if (now.mtime === before.mtime && now.size === before.size) continue;
    // A conflict copy is not a note of the folder: its changes change nothing here.
    if (!positions.has(now.path)) continue;
    changed.push(now);
    if (changed.length > FEW_CHANGES) return null;
  }
  const previous = new Map(changed.map((file) => [file.path, cache.get<T>(file.path)]));
  const failed = await readAndParse(io, filesToRead(changed, cache), reader, options, cache);
  const items = (last.load.items as T[]).slice();
  const files = last.files.slice();
  for (const file of changed) {
    const before = previous.get(file.path);
    const now = failed.has(file.path) ? undefined : cache.get<T>(file.path);
    if (!before || !now || !("item" in before) || !("item" in now)) return null;
    // Items that count against the vault's load are listed with their folder's: such a folder is built again whole.
    if (before.aliasCharge || now.aliasCharge) return null;
    const id = (before.item as { id?: unknown }).id;
    if (typeof id !== "string" || (now.item as { id?: unknown }).id !== id) return null;
    const at = items.indexOf(before.item);
    if (at < 0) return null;
    items[at] = now.item;
    files[positions.get(file.path)!] = file;
  }
  // What was read in part: as before, but for the changed notes, which were read again.
  const again = new Set(changed.map((file) => file.path));
  const partial = last.load.partial.filter((path) => !again.has(path));
  for (const file of changed) if (!cache.wasReadWhole(file.path)) partial.push(file.path);
  if (partial.length > 1) partial.sort((a, b) => positions.get(a)! - positions.get(b)!);
  return { files, positions, load: { ...last.load, items, partial } };
}

/** Files per batched read while loading, and batches in flight at once. */
const READ_CHUNK = 1000;
const CHUNKS_IN_FLIGHT = 4;
/** From this many files to read, a folder's texts are parsed elsewhere when the caller can (see `loadNoteDir`). */
export const PARSE_ELSEWHERE_FROM = 2 * READ_CHUNK;

/**
 * Reads `paths` in batches and parses each batch into `cache` as soon as it arrives, while the host reads the next
 * ones: reading and parsing overlap, and the page gets a turn between batches. With `elsewhere` and enough paths,
 * the batches are parsed there while the page receives the next ones. Answers the files that could not be read,
 * with their errors.
 */
async function readAndParse<T extends object>(
  io: VaultFiles,
  paths: readonly string[],
  reader: (text: string) => T | null,
  options: NoteDirOptions,
  cache: NoteParseCache,
  elsewhere?: BatchParse,
): Promise<Map<string, FileText>> {
  const failed = new Map<string, FileText>();
  const parseElsewhere = paths.length >= PARSE_ELSEWHERE_FROM ? elsewhere : undefined;
  const keep = (reads: readonly FileText[], plain: readonly PlainNoteParse[] | null) => {
    let at = 0;
    for (const read of reads) {
      if ("error" in read) {
        failed.set(read.path, read);
        continue;
      }
      cache.set(read, plain ? withReadMarks(read, plain[at]) : parseNoteText(read, reader, options.nullReason));
      at++;
    }
  };
  // Parsed elsewhere, a batch is kept once its parses come back, while the next batches are read meanwhile.
  const keptLater: Promise<void>[] = [];
  const parseAndKeep = async (reads: readonly FileText[]) => {
    const texts = reads.filter((read): read is TextRead => !("error" in read));
    const parsed = texts.length > 0 ? await parseElsewhere!(texts).catch(() => null) : null;
    // An answer that does not fit the batch is not used: the page parses the batch itself.
    keep(reads, parsed && parsed.length === texts.length ? parsed : null);
  };
  let next = 0;
  const worker = async () => {
    while (next < paths.length) {
      const chunk = paths.slice(next, (next += READ_CHUNK));
      const reads = await io.readTextFiles(chunk);
      if (parseElsewhere) keptLater.push(parseAndKeep(reads));
      else keep(reads, null);
    }
  };
  await Promise.all(Array.from({ length: Math.min(CHUNKS_IN_FLIGHT, Math.ceil(paths.length / READ_CHUNK)) }, worker));
  await Promise.all(keptLater);
  return failed;
}

/**
 * Every item the reader makes of the folder's ".md" files, in file-name order. A file that cannot be read or that the
 * reader refuses is skipped with the warning "Failed to parse <path>:"; a null result is skipped silently. Never fails.
 */
export async function loadDir<T extends object>(io: VaultFiles, folder: string, reader: (text: string) => T | null): Promise<T[]> {
  const { items, unreadable } = await loadNoteDir(io, folder, reader);
  for (const file of unreadable) console.warn(`Failed to parse ${file.path}:`, file.reason);
  return items;
}

/** Deletes, concurrently, the folder's ".md" files whose names are not in `keep`; fails when a deletion fails. */
export async function pruneDir(io: VaultFiles, folder: string, keep: ReadonlySet<string>): Promise<void> {
  const paths = await io.listDir(folder);
  await Promise.all(paths.filter((path) => !keep.has(baseName(path))).map((path) => io.deleteFile(path)));
}
