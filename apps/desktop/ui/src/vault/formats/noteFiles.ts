// Which file holds a note, and which note a file holds. A note's file is named by its id (folder/id.md), except a
// note written elsewhere under a name of its own ("Reading list.md" holding `id: ref-19`): it stays in that file,
// and its saves, its archiving and its deletion change that file instead of starting a second one named by the id.
// Every path to a note is built and read here, in both directions. Only what addresses a note by its kind and id
// asks here for its file; a real path (a conflict copy's original, a listed file) is taken as it is, since it may
// be another note's file whose name is this note's id. A file the load left out (not UTF-8, front matter that does
// not parse, a second file of one id) is no note's: it is never named for one, so nothing writes over it.

import { baseName, isSafeFileComponent, vaultFile } from "../io/paths";
import { idFileName } from "./fields";

/** The vault folder of every note kind, each directly under the vault. */
export const NOTE_FOLDERS = {
  insight: "insights",
  connection: "connections",
  idea: "ideas",
  bigIdea: "big-ideas",
  reference: "reference",
  project: "projects",
  area: "areas",
  moc: "mocs",
  feed: "feed",
  spark: "sparks",
  archive: "archive",
} as const;

export type NoteFolderKind = keyof typeof NOTE_FOLDERS;

/** The kinds whose files are named by their items' ids: every kind but archive records (named by date, kind and id). */
export type FiledKind = Exclude<NoteFolderKind, "archive">;

/** A note as the files know it: its kind and its id. */
export interface NoteRef {
  kind: FiledKind;
  id: string;
}

/** A note whose file is not named by its id, as a load found it; `file` is vault-relative ("reference/Reading list.md"). */
export interface FiledOtherwise extends NoteRef {
  file: string;
}

export const NOTE_EXTENSION = ".md";

const FILED_KINDS = (Object.keys(NOTE_FOLDERS) as NoteFolderKind[]).filter((kind): kind is FiledKind => kind !== "archive");

/** The kind whose notes are filed in `folder` (a folder name directly under the vault); null for any other. */
export function kindFiledIn(folder: string): FiledKind | null {
  return FILED_KINDS.find((kind) => NOTE_FOLDERS[kind] === folder) ?? null;
}

/** The vault-relative file that names the note by its id, folder/id.md; fails for an id that cannot name a file. */
export function fileNamedById(kind: FiledKind, id: unknown): string {
  return `${NOTE_FOLDERS[kind]}/${idFileName(id)}`;
}

/** A file's name without ".md"; null when the name does not end in ".md". */
export function nameWithoutExtension(file: string): string | null {
  const name = baseName(file);
  return name.endsWith(NOTE_EXTENSION) ? name.slice(0, -NOTE_EXTENSION.length) : null;
}

/**
 * The id a file names: its name without ".md" (also the id a file without one goes by); null when the name does not
 * end in ".md" or could not name the same file again.
 */
export function idFromFileName(path: string): string | null {
  const stem = nameWithoutExtension(path);
  return stem !== null && isSafeFileComponent(stem) ? stem : null;
}

/**
 * The note a vault-relative file names by its id: the kind of its folder and `idFromFileName`. Null for a file
 * outside the note folders (or below one), not ending in ".md", or whose name could not be an id.
 */
export function noteNamedByFile(file: string): NoteRef | null {
  const slash = file.indexOf("/");
  if (slash < 0 || file.indexOf("/", slash + 1) >= 0) return null;
  const kind = kindFiledIn(file.slice(0, slash));
  const id = idFromFileName(file);
  return kind && id !== null ? { kind, id } : null;
}

const key = (kind: FiledKind, id: string) => `${kind}\u0000${id}`;

/**
 * Where the notes of one vault are filed, as its last load found them. A value: a load that finds the same files
 * gives an equal one (`equals`). Paths are vault-relative with "/" unless a name says otherwise.
 */
export class NoteFiles {
  private readonly fileByNote = new Map<string, string>();
  private readonly noteByFile = new Map<string, NoteRef>();
  private readonly notLoaded: ReadonlySet<string>;

  /**
   * `filedOtherwise`: the notes whose file is not named by their id; every other note is filed by its id.
   * `leftOut`: the vault-relative files of the note folders that the load left out.
   */
  constructor(
    readonly vaultPath: string,
    filedOtherwise: readonly FiledOtherwise[] = [],
    leftOut: readonly string[] = [],
  ) {
    for (const { kind, id, file } of filedOtherwise) {
      this.fileByNote.set(key(kind, id), file);
      this.noteByFile.set(file, { kind, id });
    }
    this.notLoaded = new Set(leftOut);
  }

  /**
   * The file that holds the note: the one it was found in when filed under another name, else folder/id.md. Fails
   * for an id that cannot name a file, and when folder/id.md is another note's own file (a note filed under a name
   * of its own) or a file the load left out: a note no load found there (one restored or deleted by its id) must
   * not be written over it.
   */
  fileOf(kind: FiledKind, id: string): string {
    const filed = this.fileByNote.get(key(kind, id));
    if (filed !== undefined) return filed;
    const named = fileNamedById(kind, id);
    const holder = this.noteByFile.get(named);
    if (holder) throw new Error(`Refusing to change ${named}: it holds another note (id ${JSON.stringify(holder.id)})`);
    if (this.notLoaded.has(named)) throw new Error(`Refusing to change ${named}: it was not loaded, and is kept as it is`);
    return named;
  }

  /** `fileOf` as a path under the vault folder. */
  pathOf(kind: FiledKind, id: string): string {
    return vaultFile(this.vaultPath, this.fileOf(kind, id));
  }

  /**
   * The note a vault-relative file holds: the note filed there under another name, else the note the file names by
   * its id, unless that note is filed elsewhere (then the file is none of this vault's notes). Null for any file
   * that is not a note's.
   */
  noteAt(file: string): NoteRef | null {
    const filed = this.noteByFile.get(file);
    if (filed) return filed;
    const named = noteNamedByFile(file);
    return named && !this.fileByNote.has(key(named.kind, named.id)) ? named : null;
  }

  /** The name of the note's file without ".md" (for a note filed by its id, the id): what a note without a title is called. */
  nameOf(kind: FiledKind, id: string): string {
    const filed = this.fileByNote.get(key(kind, id));
    return (filed === undefined ? null : nameWithoutExtension(filed)) ?? String(id);
  }

  /** Whether the two place every note in the same file and know the same files left out. */
  equals(other: NoteFiles): boolean {
    if (other.vaultPath !== this.vaultPath || other.fileByNote.size !== this.fileByNote.size) return false;
    for (const [note, file] of this.fileByNote) if (other.fileByNote.get(note) !== file) return false;
    if (other.notLoaded.size !== this.notLoaded.size) return false;
    for (const file of this.notLoaded) if (!other.notLoaded.has(file)) return false;
    return true;
  }
}

/** Every note filed by its id, with no vault folder: for names and vault-relative files where no load is at hand. */
export const FILED_BY_ID = new NoteFiles("");
