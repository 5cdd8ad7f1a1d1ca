// @vitest-environment node
import { describe, expect, it } from "vitest";
import { NOTE_FOLDERS, NoteFiles, idFromFileName, type FiledKind, type FiledOtherwise } from "./noteFiles";

const KINDS = (Object.keys(NOTE_FOLDERS) as (keyof typeof NOTE_FOLDERS)[]).filter((k): k is FiledKind => k !== "archive");

// In every kind's folder: a note named by its id, one filed under a name of its own, and two with crossed names
// ("Meeting.md" holds the note whose id is "Notes", and "Notes.md" holds another note).
const FILED_OTHERWISE: FiledOtherwise[] = KINDS.flatMap((kind) => [
  { kind, id: `${kind}-2`, file: `${NOTE_FOLDERS[kind]}/Named otherwise.md` },
  { kind, id: "Notes", file: `${NOTE_FOLDERS[kind]}/Meeting.md` },
  { kind, id: `${kind}-3`, file: `${NOTE_FOLDERS[kind]}/Notes.md` },
]);
const files = new NoteFiles("/vault/", FILED_OTHERWISE);

const TABLE: [file: string, kind: FiledKind, id: string][] = KINDS.flatMap((kind) => [
  [`${NOTE_FOLDERS[kind]}/${kind}-1.md`, kind, `${kind}-1`],
  [`${NOTE_FOLDERS[kind]}/Named otherwise.md`, kind, `${kind}-2`],
  [`${NOTE_FOLDERS[kind]}/Meeting.md`, kind, "Notes"],
  [`${NOTE_FOLDERS[kind]}/Notes.md`, kind, `${kind}-3`],
] as [string, FiledKind, string][]);

describe("which file holds a note", () => {
  it.each(TABLE)("%s holds %s %s, and back", (file, kind, id) => {
    expect(files.noteAt(file)).toEqual({ kind, id });
    expect(files.fileOf(kind, id)).toBe(file);
    expect(files.pathOf(kind, id)).toBe(`/vault/${file}`);
    expect(files.nameOf(kind, id)).toBe(file.slice(file.indexOf("/") + 1, -".md".length));
  });

  it.each([
    "archive/2025-03-14-insight-x.md",
    ".velmora/content/calendar/c1.md",
    "literature/x.md",
    "insights/sub/x.md",
    "insights/x.txt",
    "insights/.md",
    "x.md",
    // The id-named file of a note that is filed under another name is not that note.
    "insights/insight-2.md",
  ])("%s holds no note", (file) => {
    expect(files.noteAt(file)).toBeNull();
  });

  it("refuses to name for a note by its id a file that holds another note", () => {
    // A note no load found, such as one restored from the archive, whose id is the name of another note's file.
    expect(() => files.fileOf("insight", "Named otherwise")).toThrow('Refusing to change insights/Named otherwise.md: it holds another note (id "insight-2")');
    expect(() => files.pathOf("insight", "Meeting")).toThrow('it holds another note (id "Notes")');
  });

  it("refuses to name for a note by its id a file the load left out", () => {
    const leftOut = new NoteFiles("/vault/", FILED_OTHERWISE, ["insights/dropped.md"]);
    expect(() => leftOut.fileOf("insight", "dropped")).toThrow("Refusing to change insights/dropped.md: it was not loaded, and is kept as it is");
    expect(leftOut.fileOf("idea", "dropped")).toBe("ideas/dropped.md");
    expect(leftOut.equals(files)).toBe(false);
    expect(leftOut.equals(new NoteFiles("/vault/", FILED_OTHERWISE, ["insights/dropped.md"]))).toBe(true);
  });

  it("is a value: the same files give an equal one", () => {
    expect(files.equals(new NoteFiles("/vault/", [...FILED_OTHERWISE].reverse()))).toBe(true);
    expect(files.equals(new NoteFiles("/vault/", FILED_OTHERWISE.slice(1)))).toBe(false);
    expect(new NoteFiles("/vault").equals(new NoteFiles("/other"))).toBe(false);
  });

  it("refuses to name a file by an id that would leave its folder", () => {
    expect(() => files.fileOf("insight", "../x")).toThrow('Refusing to write an item without a safe id: "../x"');
  });
});

describe("idFromFileName", () => {
  it.each([
    ["/vault/reference/Getting started.md", "Getting started"],
    ["/vault/sparks/v1..2.md", "v1..2"],
    ["/vault/mocs/x.md.md", "x.md"],
    ["/vault/mocs/..md", null],
    ["/vault/mocs/.md", null],
    ["/vault/mocs/notes.txt", null],
  ])("%s → %s", (path, id) => {
    expect(idFromFileName(path)).toBe(id);
  });
});
