// The one table of the vault's note kinds: for each, the list of the vault that holds its items in memory, its
// folder, the file text of an item, the writer and deleter of its files, the view that shows one item, the field that names an item and what
// the kind is called on screen. Views and store actions look these facts up here instead of spelling them out.

import type { VaultFiles } from "../io/vaultIO";
import { asText } from "./fields";
import { isRandomId } from "../io/ids";
import { NOTE_FOLDERS, type FiledKind, type NoteFiles } from "./noteFiles";
import { deleteArea, formatArea, writeArea } from "./kinds/area";
import { deleteBigIdea, formatBigIdea, writeBigIdea } from "./kinds/bigIdea";
import { deleteConnection, formatConnection, writeConnection } from "./kinds/connection";
import { deleteFeed, formatFeed, writeFeed } from "./kinds/feed";
import { deleteIdea, formatIdea, writeIdea } from "./kinds/idea";
import { deleteInsight, formatInsight, writeInsight } from "./kinds/insight";
import { deleteMocFile, formatMoc, writeMoc } from "./kinds/moc";
import { deleteProject, formatProject, writeProject } from "./kinds/project";
import { deleteReference, formatReference, writeReference } from "./kinds/reference";
import { deleteSpark, formatSpark, writeSpark } from "./kinds/spark";

/** The names of the vault's lists of notes (each is a key of the store's `Vault`). */
export type NoteList =
  | "insights"
  | "connections"
  | "ideas"
  | "bigIdeas"
  | "reference"
  | "projects"
  | "areas"
  | "mocs"
  | "feed"
  | "sparks";

export interface NoteKindInfo {
  list: NoteList;
  folder: string;
  /** The file text a save of the item writes. */
  format(item: never): string;
  /** Writes the item to the file `files` names for it. */
  write(io: VaultFiles, files: NoteFiles, item: never): Promise<void>;
  remove(io: VaultFiles, files: NoteFiles, id: string): Promise<void>;
  /** The view that shows one item of the kind. */
  view: string;
  /** Whether that view opens the item itself; otherwise the view is shown alone. */
  opensNote: boolean;
  /** The field that names an item. */
  titleKey: "title" | "theme" | "name" | "text";
  /** What the kind is called in running text. */
  label: string;
}

export const NOTE_KINDS = {
  insight: {
    list: "insights",
    folder: NOTE_FOLDERS.insight,
    format: formatInsight,
    write: writeInsight,
    remove: deleteInsight,
    view: "editor",
    opensNote: true,
    titleKey: "title",
    label: "insight",
  },
  connection: {
    list: "connections",
    folder: NOTE_FOLDERS.connection,
    format: formatConnection,
    write: writeConnection,
    remove: deleteConnection,
    view: "connection-editor",
    opensNote: true,
    titleKey: "title",
    label: "connection",
  },
  idea: {
    list: "ideas",
    folder: NOTE_FOLDERS.idea,
    format: formatIdea,
    write: writeIdea,
    remove: deleteIdea,
    view: "idea-editor",
    opensNote: true,
    titleKey: "title",
    label: "idea",
  },
  bigIdea: {
    list: "bigIdeas",
    folder: NOTE_FOLDERS.bigIdea,
    format: formatBigIdea,
    write: writeBigIdea,
    remove: deleteBigIdea,
    view: "idea-editor",
    opensNote: true,
    titleKey: "title",
    label: "big idea",
  },
  reference: {
    list: "reference",
    folder: NOTE_FOLDERS.reference,
    format: formatReference,
    write: writeReference,
    remove: deleteReference,
    view: "reference",
    opensNote: false,
    titleKey: "title",
    label: "reference",
  },
  project: {
    list: "projects",
    folder: NOTE_FOLDERS.project,
    format: formatProject,
    write: writeProject,
    remove: deleteProject,
    view: "project",
    opensNote: true,
    titleKey: "title",
    label: "project",
  },
  area: {
    list: "areas",
    folder: NOTE_FOLDERS.area,
    format: formatArea,
    write: writeArea,
    remove: deleteArea,
    view: "area",
    opensNote: true,
    titleKey: "name",
    label: "area",
  },
  moc: {
    list: "mocs",
    folder: NOTE_FOLDERS.moc,
    format: formatMoc,
    write: writeMoc,
    remove: deleteMocFile,
    view: "mocs",
    opensNote: false,
    titleKey: "theme",
    label: "map of content",
  },
  feed: {
    list: "feed",
    folder: NOTE_FOLDERS.feed,
    format: formatFeed,
    write: writeFeed,
    remove: deleteFeed,
    view: "feed",
    opensNote: false,
    titleKey: "text",
    label: "capture",
  },
  spark: {
    list: "sparks",
    folder: NOTE_FOLDERS.spark,
    format: formatSpark,
    write: writeSpark,
    remove: deleteSpark,
    view: "content",
    opensNote: false,
    titleKey: "title",
    label: "spark",
  },
} as const satisfies Record<FiledKind, NoteKindInfo>;

export type NoteKind = keyof typeof NOTE_KINDS;

const KINDS = Object.keys(NOTE_KINDS) as NoteKind[];

export function isNoteKind(kind: unknown): kind is NoteKind {
  return typeof kind === "string" && Object.prototype.hasOwnProperty.call(NOTE_KINDS, kind);
}

/** The kinds whose items open in their own view (insights, connections, ideas, big ideas, projects, areas). */
export const OPENED_KINDS: readonly NoteKind[] = KINDS.filter((kind) => NOTE_KINDS[kind].opensNote);

/** The kinds whose items open in `view`, in table order: two for the idea editor, one or none for any other view. */
export function kindsOpenedIn(view: string): NoteKind[] {
  return OPENED_KINDS.filter((kind) => NOTE_KINDS[kind].view === view);
}

/**
 * The kind of the item `view` shows: the view's one kind, or of the idea editor's two the one the item's `type`
 * names (an idea when it names neither); null for a view that opens no item.
 */
export function kindOfOpenedNote(view: string, note: { type?: unknown } | null): NoteKind | null {
  const kinds = kindsOpenedIn(view);
  return kinds.find((kind) => kind === note?.type) ?? kinds[0] ?? null;
}

/** The name of an item of the kind as text (empty when the field is missing). */
export function noteTitle(kind: NoteKind, item: object): string {
  return asText((item as Record<string, unknown>)[NOTE_KINDS[kind].titleKey]);
}

/** What a note without a title or a file name of its own is called. */
export const UNTITLED = "Untitled";

/**
 * What every view calls a note: its name (`noteTitle`), or, when that is blank, the name of its file without ".md"
 * (the id for a note filed by its id, the file's own name for one filed under another name). A file named by an
 * id the program chose at random says nothing to a person: such a note is `UNTITLED` until it has a title.
 */
export function noteLabel(kind: NoteKind, item: { id: string }, files: NoteFiles): string {
  return titleOrFileName(noteTitle(kind, item), files.nameOf(kind, item.id));
}

/** `noteLabel` from the two names a note may go by: its title, else its file's name unless that is a random id. */
export function titleOrFileName(title: string, fileName: string): string {
  if (title.trim() !== "") return title;
  return fileName === "" || isRandomId(fileName) ? UNTITLED : fileName;
}
