// Loading a whole vault into memory.

import type { VaultFiles } from "../io/vaultIO";
import { vaultFile } from "../io/paths";
import { loadNoteDir, NoteParseCache, type ListedNoteDirLoad, type NoteDirOptions } from "../formats/noteDirs";
import type { UnreadableFile } from "../formats/unreadableFiles";
import { NOTE_FOLDERS, NoteFiles, type FiledOtherwise, type NoteFolderKind } from "../formats/noteFiles";
import { baseName } from "../io/paths";
import { hoursSince } from "../formats/kinds/feed";
import type { FeedItem } from "../formats/types";
import { noteReader, type NOTE_READERS } from "../formats/noteReaders";
import { NoteParseWorkers } from "../formats/parseWorkers";
import { readContentFiles, type ContentSnapshot } from "./contentFiles";
import { withinAliasBudget, type AliasBudgetMemo } from "./aliasLoadBudget";
import { parseTodayWithReset } from "./dayRollover";
import {
  defaultWeeklyReview,
  STATE_FILES,
  type DayRecord,
  type Settings,
  type WeeklyReview,
  type Workspace,
} from "./stateFiles";
import type { Vault } from "./vaultModel";
import { clock } from "../../clock/clock";

export interface LoadedVault {
  vault: Vault;
  workspace: Workspace;
  settings: Settings;
  /** What each content file held when it was read, so saves touch only what changed. */
  contentSnapshot: ContentSnapshot;
  /** The note files left out, folder by folder in load order, each with its reason. */
  unreadable: UnreadableFile[];
  /** The note files too large to be read whole: what the vault holds of them is made from their first part. */
  partialFiles: string[];
  /** Which file holds each note (some are filed under a name that is not their id). */
  noteFiles: NoteFiles;
}

/**
 * What one load of a vault keeps for the next: the parse of every note and content file under the time and size it
 * had, so a load reads and parses again only the files that changed.
 */
export class VaultLoadCache {
  readonly notes = new NoteParseCache();
  readonly content = new NoteParseCache();
  readonly aliasBudget: AliasBudgetMemo = new WeakMap();
  /** Each state file's last read value (vault-relative path -> what `readJsonFile` answered). */
  readonly stateFiles = new Map<string, unknown>();
}

/** What a load may take over from the load before instead of reading it again. */
export interface LoadReuse {
  /** State files (vault-relative, as in `STATE_FILES`) whose last read the cache may answer for: unchanged since. */
  stateFiles: ReadonlySet<string>;
}

/** Kinds whose files need an id of their own; the others take their file name when they have none. */
const OWN_ID: NoteDirOptions = { identity: "own-id" };
const ID_FROM_FILE_NAME: NoteDirOptions = { identity: "id-from-file-name" };
const ARCHIVE: NoteDirOptions = { nullReason: "Not an archive record: archivedAt or archiveType is missing" };

type Meta = Partial<Record<"learningThemes" | "ideaIncubator" | "openQuestions" | "moc_candidates", unknown>>;

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

/** The dedicated list file when it holds a list, else the list of that name in meta.json, else []. */
function listOf<T>(own: unknown, meta: Meta | null, key: keyof Meta): T[] {
  if (Array.isArray(own)) return own as T[];
  const fallback = meta?.[key];
  return Array.isArray(fallback) ? (fallback as T[]) : [];
}

/** The capture with its age in hours brought up to `now` (a kept parse was made at an earlier time). */
function feedAgedAt(item: FeedItem, now: number): FeedItem {
  if (item.created === undefined) return item;
  const age = hoursSince(item.created, now);
  return age === null || age === item.age ? item : { ...item, age };
}

/** The workspace as read (null when missing or not an object), or the one a vault without it starts with. */
function workspaceOrDefault(read: unknown): Workspace {
  return isRecord(read) ? read : { activeView: "command", activeNoteId: null, sidebarOpen: true };
}

/**
 * Workers a load parses a large folder with. One: each worker starts its code cold, and every batch's texts and
 * items cross to it and back. A second one drew the first view of 50,000 notes about 0.2 s sooner for about 0.5 s
 * more processor time.
 */
const PARSE_WORKERS = 1;

type ItemOf<K extends NoteFolderKind> = NonNullable<ReturnType<(typeof NOTE_READERS)[K]>>;

/**
 * Reads every note folder, the nine JSON state files and the content, all at once, and rolls the day over when
 * today.json belongs to another day. Missing or unreadable files take their defaults; unreadable notes are left out
 * and listed in `unreadable`. With the cache of an earlier load, only files whose time or size changed are read
 * and parsed again; the cache is brought up to date; with `reuse`, the state files it names are not read again
 * when the cache holds them. `onWorkspace` is given the workspace as soon as it is read, long before the notes are
 * (the view it names can be made ready meanwhile). A folder of many notes is parsed by workers where the page can
 * start them, ended when the load ends.
 */
export async function readVault(
  io: VaultFiles,
  vaultPath: string,
  now = clock.now(),
  cache?: VaultLoadCache,
  onWorkspace?: (workspace: Workspace) => void,
  reuse?: LoadReuse,
): Promise<LoadedVault> {
  const workers = NoteParseWorkers.available() ? new NoteParseWorkers(PARSE_WORKERS) : null;
  try {
    return await readVaultWith(io, vaultPath, now, cache, onWorkspace, workers, reuse);
  } finally {
    workers?.close();
  }
}

async function readVaultWith(
  io: VaultFiles,
  vaultPath: string,
  now: number,
  cache: VaultLoadCache | undefined,
  onWorkspace: ((workspace: Workspace) => void) | undefined,
  workers: NoteParseWorkers | null,
  reuse: LoadReuse | undefined,
): Promise<LoadedVault> {
  // Every folder's load, in the order the folders are asked for, with its kind. A folder's items are taken once
  // every folder has loaded: what aliases may add is counted across the folders in this order.
  const loading: Promise<ListedNoteDirLoad<object>>[] = [];
  const kinds: NoteFolderKind[] = [];
  const notes = <K extends NoteFolderKind>(kind: K, options: NoteDirOptions): number => {
    const folder = vaultFile(vaultPath, NOTE_FOLDERS[kind]);
    const elsewhere = workers?.forKind(kind, now, options.nullReason);
    loading.push(loadNoteDir<ItemOf<K>>(io, folder, noteReader(kind, now) as (text: string) => ItemOf<K> | null, options, cache?.notes, elsewhere));
    kinds.push(kind);
    return loading.length - 1;
  };
  const folderIndex = {
    insight: notes("insight", OWN_ID),
    connection: notes("connection", OWN_ID),
    idea: notes("idea", OWN_ID),
    bigIdea: notes("bigIdea", OWN_ID),
    reference: notes("reference", ID_FROM_FILE_NAME),
    project: notes("project", OWN_ID),
    area: notes("area", OWN_ID),
    moc: notes("moc", ID_FROM_FILE_NAME),
    feed: notes("feed", OWN_ID),
    spark: notes("spark", ID_FROM_FILE_NAME),
    archive: notes("archive", ARCHIVE),
  } satisfies Record<NoteFolderKind, number>;
  const json = async <T>(relative: string): Promise<T | null> => {
    const stateFiles = cache?.stateFiles;
    // A copy each time: what a load gives is the vault's own, whatever becomes of it.
    if (stateFiles?.has(relative) && reuse?.stateFiles.has(relative)) return structuredClone(stateFiles.get(relative)) as T | null;
    const read = await io.readJsonFile<T>(vaultFile(vaultPath, relative));
    stateFiles?.set(relative, structuredClone(read));
    return read;
  };
  const [
    loads,
    [workspace, settings, today, weeklyReview, meta, themes, incubator, questions, candidates, loadedContent],
  ] = await Promise.all([
    Promise.all(loading),
    Promise.all([
      json<Workspace>(STATE_FILES.workspace).then((read) => {
        onWorkspace?.(workspaceOrDefault(read));
        return read;
      }),
      json<Settings>(STATE_FILES.settings),
      json<DayRecord>(STATE_FILES.today),
      json<WeeklyReview>(STATE_FILES.weeklyReview),
      json<Meta>(STATE_FILES.meta),
      json<unknown>(STATE_FILES.themes),
      json<unknown>(STATE_FILES.incubator),
      json<unknown>(STATE_FILES.questions),
      json<unknown>(STATE_FILES.mocCandidates),
      readContentFiles(io, vaultPath, cache?.content),
    ]),
  ]);
  const folderLoads = withinAliasBudget(
    loads.map((load, i) => ({ folder: NOTE_FOLDERS[kinds[i]], load })),
    cache?.aliasBudget,
  );
  const items = <K extends NoteFolderKind>(kind: K) => folderLoads[folderIndex[kind]].items as ItemOf<K>[];
  const filedOtherwise = folderLoads.flatMap(({ elsewhere }, i): FiledOtherwise[] => {
    const kind = kinds[i];
    return kind === "archive" ? [] : elsewhere.map(({ id, path }) => ({ kind, id, file: `${NOTE_FOLDERS[kind]}/${baseName(path)}` }));
  });
  const leftOut = folderLoads.flatMap(({ unreadable }, i) =>
    kinds[i] === "archive" ? [] : unreadable.map((file) => `${NOTE_FOLDERS[kinds[i]]}/${baseName(file.path)}`),
  );
  const noteFiles = new NoteFiles(vaultPath, filedOtherwise, leftOut);
  // Only a folder built the whole way can have lost files (a reload after a few edits walks nothing here).
  if (cache?.notes.mayHoldUnlisted) cache.notes.keepOnly(new Set(folderLoads.flatMap((load) => load.listed)));
  const metaRecord = isRecord(meta) ? (meta as Meta) : null;
  const vault: Vault = {
    insights: items("insight"),
    connections: items("connection"),
    ideas: items("idea"),
    bigIdeas: items("bigIdea"),
    reference: items("reference"),
    projects: items("project"),
    areas: items("area"),
    mocs: items("moc"),
    moc_candidates: listOf(candidates, metaRecord, "moc_candidates"),
    feed: items("feed").map((item) => feedAgedAt(item, now)),
    sparks: items("spark"),
    archived: items("archive"),
    content: loadedContent.content,
    learningThemes: listOf(themes, metaRecord, "learningThemes"),
    ideaIncubator: listOf(incubator, metaRecord, "ideaIncubator"),
    openQuestions: listOf(questions, metaRecord, "openQuestions"),
    today: parseTodayWithReset(io, vaultPath, isRecord(today) ? (today as DayRecord) : null, now),
    weeklyReview: isRecord(weeklyReview) ? (weeklyReview as WeeklyReview) : defaultWeeklyReview(),
  };
  return {
    vault,
    workspace: workspaceOrDefault(workspace),
    settings: isRecord(settings) ? settings : { theme: "light" },
    contentSnapshot: loadedContent.snapshot,
    unreadable: folderLoads.flatMap((load) => load.unreadable),
    partialFiles: folderLoads.flatMap((load) => load.partial),
    noteFiles,
  };
}
