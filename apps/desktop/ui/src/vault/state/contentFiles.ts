// The content engine's files under `.velmora/content`, and how a save touches only the files it must.
//
// A save writes an entry only when its file text differs from what was loaded (or last saved) under that name, and
// deletes only files that were loaded and no longer belong to any entry. A file the store never loaded (unreadable,
// or added meanwhile) is never deleted, and an entry without a safe file name is never written.

import { LARGE_FILE_BYTES, type FileText, type VaultFiles } from "../io/vaultIO";
import { baseName, firstChars, isPlainFileName, isSafeFileComponent, vaultFile } from "../io/paths";
import { sanitizeFilename } from "../formats/filenames";
import { filesToRead, listNoteFolder, readTexts, type NoteParseCache } from "../formats/noteDirs";
import { sizeText } from "../formats/partialNotes";
import { notUtf8Reason } from "../formats/unreadableFiles";
import { parseFrontmatter, stringifyFrontmatter } from "../formats/frontmatter";
import { omitKeys } from "../formats/fields";
import { emptyContent, type Content, type NorthStar, type PerformanceEntry } from "./contentTypes";
import { STATE_DIR } from "./stateFiles";

export const CONTENT_DIR = `${STATE_DIR}/content`;
export const NORTH_STAR_FILE = `${CONTENT_DIR}/north-star.md`;

export type ContentFolder = "calendar" | "performance" | "hooks" | "frames" | "stories";

export const CONTENT_FOLDERS: Record<ContentFolder, string> = {
  calendar: `${CONTENT_DIR}/calendar`,
  performance: `${CONTENT_DIR}/performance`,
  hooks: `${CONTENT_DIR}/banks/hooks`,
  frames: `${CONTENT_DIR}/banks/frames`,
  stories: `${CONTENT_DIR}/banks/stories`,
};

const BODY_FIELD: Record<ContentFolder, string> = {
  calendar: "hook",
  performance: "note",
  hooks: "text",
  frames: "text",
  stories: "text",
};

/** File name → file text of what is on disk as far as the store knows, per folder (and the north star). */
export interface ContentSnapshot {
  northStar: string | null;
  folders: Record<ContentFolder, Map<string, string>>;
}

export function emptySnapshot(): ContentSnapshot {
  return {
    northStar: null,
    folders: { calendar: new Map(), performance: new Map(), hooks: new Map(), frames: new Map(), stories: new Map() },
  };
}

/** The north star as a new vault holds it, and as a missing one reads. */
export const DEFAULT_NORTH_STAR = "---\naudience: \npromise: \nthemes: []\n---\n";

// ---- file texts and names

export function formatNorthStar(northStar: NorthStar): string {
  const data: Record<string, unknown> = { audience: northStar.audience, promise: northStar.promise, themes: northStar.themes };
  if (northStar.lastReviewedAt) data.lastReviewedAt = northStar.lastReviewedAt;
  return stringifyFrontmatter(data, "");
}

/** The file text of a content entry: its keys in the front matter (a performance entry's `title` first), the body field as body. */
export function formatContentEntry(folder: ContentFolder, entry: Record<string, unknown>): string {
  const field = BODY_FIELD[folder];
  let data = omitKeys(entry, [field]);
  if (folder === "performance") data = { title: entry.title, ...omitKeys(data, ["title"]) };
  const body = entry[field];
  return stringifyFrontmatter(data, typeof body === "string" ? body : "");
}

/** The performance file name: date, "-", the first 20 characters of the title sanitised, ".md". */
export function performanceFilename(entry: Pick<PerformanceEntry, "date" | "title">): string {
  return `${entry.date}-${sanitizeFilename(firstChars(String(entry.title ?? ""), 20))}.md`;
}

/** The file name an entry is saved under, or null when it has no safe one. */
function entryFileName(folder: ContentFolder, entry: Record<string, unknown>): string | null {
  if (folder === "performance") {
    const name = performanceFilename(entry as PerformanceEntry);
    return isPlainFileName(name) ? name : null;
  }
  return isSafeFileComponent(entry.id) ? `${entry.id}.md` : null;
}

function parseContentEntry(folder: ContentFolder, text: string): Record<string, unknown> {
  const { data, body } = parseFrontmatter(text);
  if (folder !== "performance" && !isSafeFileComponent(data.id)) {
    throw new Error(`Unsafe or missing id refused: ${JSON.stringify(data.id ?? null)}`);
  }
  return { ...data, [BODY_FIELD[folder]]: body.replace(/\s+$/, "") };
}

// ---- reading

export interface LoadedContent {
  content: Content;
  snapshot: ContentSnapshot;
}

async function readNorthStar(io: VaultFiles, vaultPath: string): Promise<{ northStar: NorthStar; text: string | null }> {
  let text: string | null = null;
  try {
    text = await io.readFile(vaultFile(vaultPath, NORTH_STAR_FILE));
  } catch {
    text = null;
  }
  const northStar = emptyContent().northStar;
  try {
    const { data } = parseFrontmatter(text ?? DEFAULT_NORTH_STAR);
    northStar.audience = data.audience == null ? "" : String(data.audience);
    northStar.promise = data.promise == null ? "" : String(data.promise);
    northStar.themes = Array.isArray(data.themes) ? (data.themes as NorthStar["themes"]) : [];
    if (typeof data.lastReviewedAt === "string") northStar.lastReviewedAt = data.lastReviewedAt;
  } catch (e) {
    console.warn("Failed to parse north-star.md, using defaults:", e);
  }
  return { northStar, text };
}

/** What one content file gave: its entry and the text it would be saved as, or why it was left out. */
type ContentParse = { entry: Record<string, unknown>; saved: string } | { failure: unknown };

function parseContentFile(folder: ContentFolder, read: FileText): ContentParse {
  if ("error" in read) return { failure: read.error };
  if (read.not_utf8 !== undefined) return { failure: notUtf8Reason(read.not_utf8) };
  // A content entry is edited and saved whole: one too large to take in whole is left out, as unreadable.
  if (!read.whole) return { failure: `larger than ${sizeText(LARGE_FILE_BYTES)} (${sizeText(read.size)})` };
  try {
    const entry = parseContentEntry(folder, read.text);
    return { entry, saved: formatContentEntry(folder, entry) };
  } catch (e) {
    return { failure: e };
  }
}

async function readFolder(
  io: VaultFiles,
  vaultPath: string,
  folder: ContentFolder,
  snapshot: ContentSnapshot,
  cache: NoteParseCache | undefined,
  listed: Set<string>,
): Promise<Record<string, unknown>[]> {
  const files = await listNoteFolder(io, vaultFile(vaultPath, CONTENT_FOLDERS[folder]));
  const texts = await readTexts(io, filesToRead(files, cache));
  const entries: Record<string, unknown>[] = [];
  for (const { path } of files) {
    listed.add(path);
    const read = texts.get(path);
    let parse: ContentParse | undefined;
    if (read === undefined) {
      parse = cache?.get<ContentParse>(path) as ContentParse | undefined;
      if (parse === undefined) continue;
    } else {
      parse = parseContentFile(folder, read);
      if ("text" in read) cache?.set(read, parse);
      if ("failure" in parse) console.warn(`Failed to parse content file ${path}:`, parse.failure);
    }
    if ("failure" in parse) continue;
    entries.push(parse.entry);
    snapshot.folders[folder].set(baseName(path), parse.saved);
  }
  return entries;
}

/**
 * The content record and what was loaded from which file. Never fails. With the cache of an earlier load, only the
 * entry files whose time or size changed are read and parsed again.
 */
export async function readContentFiles(io: VaultFiles, vaultPath: string, cache?: NoteParseCache): Promise<LoadedContent> {
  const snapshot = emptySnapshot();
  const listed = new Set<string>();
  const { northStar, text } = await readNorthStar(io, vaultPath);
  snapshot.northStar = text === null ? null : formatNorthStar(northStar);
  const content = emptyContent();
  content.northStar = northStar;
  const folders = (["calendar", "performance", "hooks", "frames", "stories"] as const).map((folder) =>
    readFolder(io, vaultPath, folder, snapshot, cache, listed),
  );
  const [calendar, performance, hooks, frames, stories] = await Promise.all(folders);
  content.calendar = calendar as Content["calendar"];
  content.performance = performance as Content["performance"];
  content.banks.hooks = hooks as Content["banks"]["hooks"];
  content.banks.frames = frames as Content["banks"]["frames"];
  content.banks.stories = stories as Content["banks"]["stories"];
  cache?.keepOnly(listed);
  return { content, snapshot };
}

/** The content record. Never fails. */
export async function readContent(io: VaultFiles, vaultPath: string): Promise<Content> {
  return (await readContentFiles(io, vaultPath)).content;
}

// ---- saving

export interface FolderPlan {
  writes: [name: string, text: string][];
  deletes: string[];
  /** Entries that have no safe file name and were not written. */
  refused: number;
}

/**
 * What a save of one folder must do. An entry whose file text equals a loaded file's text keeps that file (its own
 * name preferred); the others go to their own name, and performance entries whose names collide are told apart
 * with "-2", "-3"… before ".md". Loaded files that no entry keeps are deleted; nothing else is.
 */
export function planContentFolder(
  folder: ContentFolder,
  loaded: ReadonlyMap<string, string>,
  entries: readonly Record<string, unknown>[],
): FolderPlan {
  const claimed = new Set<string>();
  const items = entries.map((entry) => ({ name: entryFileName(folder, entry), text: formatContentEntry(folder, entry), file: null as string | null }));
  for (const item of items) {
    if (item.name !== null && loaded.get(item.name) === item.text && !claimed.has(item.name)) {
      item.file = item.name;
      claimed.add(item.name);
    }
  }
  for (const item of items) {
    if (item.file !== null || item.name === null) continue;
    for (const [name, text] of loaded) {
      if (text === item.text && !claimed.has(name)) {
        item.file = name;
        claimed.add(name);
        break;
      }
    }
  }
  const plan: FolderPlan = { writes: [], deletes: [], refused: 0 };
  for (const item of items) {
    if (item.file !== null) continue;
    if (item.name === null) {
      plan.refused++;
      continue;
    }
    let name = item.name;
    if (claimed.has(name)) {
      if (folder !== "performance") {
        // Two entries with one id: the first keeps the file, the second cannot be saved apart.
        plan.refused++;
        continue;
      }
      const stem = name.slice(0, -3);
      for (let n = 2; claimed.has(name); n++) name = `${stem}-${n}.md`;
    }
    claimed.add(name);
    if (loaded.get(name) !== item.text) plan.writes.push([name, item.text]);
  }
  for (const name of loaded.keys()) if (!claimed.has(name)) plan.deletes.push(name);
  return plan;
}

function folderEntries(content: Content, folder: ContentFolder): Record<string, unknown>[] {
  switch (folder) {
    case "calendar":
      return content.calendar;
    case "performance":
      return content.performance;
    default:
      return content.banks[folder];
  }
}

async function saveFolder(io: VaultFiles, vaultPath: string, folder: ContentFolder, content: Content, snapshot: ContentSnapshot) {
  const loaded = snapshot.folders[folder];
  const plan = planContentFolder(folder, loaded, folderEntries(content, folder));
  if (plan.refused > 0) console.warn(`Content entries without a safe file name were not saved (${folder}):`, plan.refused);
  if (plan.writes.length === 0 && plan.deletes.length === 0) return;
  const dir = vaultFile(vaultPath, CONTENT_FOLDERS[folder]);
  await io.ensureDir(dir);
  for (const [name, text] of plan.writes) {
    await io.writeFile(`${dir}/${name}`, text);
    loaded.set(name, text);
  }
  for (const name of plan.deletes) {
    await io.deleteFile(`${dir}/${name}`);
    loaded.delete(name);
  }
}

/**
 * Saves the content record: the north star, then the calendar, the performance log and the three banks, each step
 * after the one before; the first failure ends the run and rejects. Only changed entries are written and only loaded
 * files of removed entries deleted; `snapshot` is brought up to date with every step that succeeded.
 */
export async function writeContent(
  io: VaultFiles,
  vaultPath: string,
  content: Content,
  snapshot: ContentSnapshot = emptySnapshot(),
): Promise<void> {
  const northStar = formatNorthStar(content.northStar);
  if (snapshot.northStar !== northStar) {
    await io.ensureDir(vaultFile(vaultPath, CONTENT_DIR));
    await io.writeFile(vaultFile(vaultPath, NORTH_STAR_FILE), northStar);
    snapshot.northStar = northStar;
  }
  await saveFolder(io, vaultPath, "calendar", content, snapshot);
  await saveFolder(io, vaultPath, "performance", content, snapshot);
  await Promise.all((["hooks", "frames", "stories"] as const).map((folder) => saveFolder(io, vaultPath, folder, content, snapshot)));
}

/** Deletes the performance file named from the entry's date and title. */
export async function deletePerformanceEntry(io: VaultFiles, vaultPath: string, entry: PerformanceEntry): Promise<void> {
  const name = performanceFilename(entry);
  if (!isPlainFileName(name)) throw new Error(`Refusing an unsafe performance file name: ${JSON.stringify(name)}`);
  await io.deleteFile(vaultFile(vaultPath, `${CONTENT_FOLDERS.performance}/${name}`));
}
