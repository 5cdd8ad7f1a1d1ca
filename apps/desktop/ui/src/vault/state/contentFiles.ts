// The content engine's files under `.velmora/content`, and how a save touches only the files it must.
//
// A save writes an entry only when its file text differs from what was loaded (or last saved) under that name, and
// deletes only files that were loaded and no longer belong to any entry. A file the store never loaded (unreadable,
// or added meanwhile) is never deleted, and an entry without a safe file name is never written.

import type { VaultFiles } from "../io/vaultIO";
import { baseName, firstChars, isPlainFileName, isSafeFileComponent, vaultFile } from "../io/paths";
import { sanitizeFilename } from "../formats/filenames";
import { listNoteFiles } from "../formats/noteDirs";
import { parseFrontmatter, stringifyFrontmatter } from "../formats/frontmatter";
import { omitKeys } from "../formats/fields";
import { emptyContent, type Content, type NorthStar, type PerformanceEntry } from "./contentTypes";

export const CONTENT_DIR = ".velmora/content";
export const NORTH_STAR_FILE = ".velmora/content/north-star.md";

export type ContentFolder = "calendar" | "performance" | "hooks" | "frames" | "stories";

export const CONTENT_FOLDERS: Record<ContentFolder, string> = {
  calendar: ".velmora/content/calendar",
  performance: ".velmora/content/performance",
  hooks: ".velmora/content/banks/hooks",
  frames: ".velmora/content/banks/frames",
  stories: ".velmora/content/banks/stories",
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

async function readFolder(
  io: VaultFiles,
  vaultPath: string,
  folder: ContentFolder,
  snapshot: ContentSnapshot,
): Promise<Record<string, unknown>[]> {
  const paths = await listNoteFiles(io, vaultFile(vaultPath, CONTENT_FOLDERS[folder]));
  const read = await Promise.all(
    paths.map(async (path) => {
      try {
        return { path, entry: parseContentEntry(folder, await io.readFile(path)) };
      } catch (e) {
        console.warn(`Failed to parse content file ${path}:`, e);
        return null;
      }
    }),
  );
  const entries: Record<string, unknown>[] = [];
  for (const result of read) {
    if (!result) continue;
    entries.push(result.entry);
    snapshot.folders[folder].set(baseName(result.path), formatContentEntry(folder, result.entry));
  }
  return entries;
}

/** The content record and what was loaded from which file. Never fails. */
export async function readContentFiles(io: VaultFiles, vaultPath: string): Promise<LoadedContent> {
  const snapshot = emptySnapshot();
  const { northStar, text } = await readNorthStar(io, vaultPath);
  snapshot.northStar = text === null ? null : formatNorthStar(northStar);
  const content = emptyContent();
  content.northStar = northStar;
  content.calendar = (await readFolder(io, vaultPath, "calendar", snapshot)) as Content["calendar"];
  content.performance = (await readFolder(io, vaultPath, "performance", snapshot)) as Content["performance"];
  content.banks.hooks = (await readFolder(io, vaultPath, "hooks", snapshot)) as Content["banks"]["hooks"];
  content.banks.frames = (await readFolder(io, vaultPath, "frames", snapshot)) as Content["banks"]["frames"];
  content.banks.stories = (await readFolder(io, vaultPath, "stories", snapshot)) as Content["banks"]["stories"];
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
