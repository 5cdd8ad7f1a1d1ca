// @vitest-environment node
import { describe, expect, it } from "vitest";
import { MemoryVault } from "../testing/memoryVault";
import { NOTE_KINDS, kindOfOpenedNote, kindsOpenedIn, noteLabel, type NoteKind } from "./noteKinds";
import { NoteFiles, kindFiledIn } from "./noteFiles";

const KINDS = Object.keys(NOTE_KINDS) as NoteKind[];

describe("the note kinds table", () => {
  it.each(KINDS)("%s: the writer and the deleter change the file in the kind's folder that holds the note", async (kind) => {
    const vault = new MemoryVault();
    const { folder, write, remove } = NOTE_KINDS[kind];
    await vault.ensureDir(`/vault/${folder}`);
    // n2 is filed under a name of its own, which is the id of a note no load found (n3).
    const files = new NoteFiles("/vault", [{ kind, id: "n2", file: `${folder}/n3.md` }]);
    const item = (id: string) => ({ id, title: "T", theme: "T", name: "T", text: "T", status: "active" }) as never;
    await write(vault, files, item("n1"));
    await write(vault, files, item("n2"));
    expect(vault.list(folder)).toEqual([`${folder}/n1.md`, `${folder}/n3.md`]);
    await expect(write(vault, files, item("n3"))).rejects.toThrow(`Refusing to change ${folder}/n3.md: it holds another note (id "n2")`);
    await expect(remove(vault, files, "n3")).rejects.toThrow("it holds another note");
    await remove(vault, files, "n1");
    await remove(vault, files, "n2");
    expect(vault.list(folder)).toEqual([]);
    expect(kindFiledIn(folder)).toBe(kind);
  });

  it.each([
    ["editor", ["insight"]],
    ["connection-editor", ["connection"]],
    ["idea-editor", ["idea", "bigIdea"]],
    ["project", ["project"]],
    ["area", ["area"]],
    ["mocs", []],
    ["reference", []],
    ["feed", []],
  ])("the view %s opens items of %j", (view, kinds) => {
    expect(kindsOpenedIn(view)).toEqual(kinds);
  });

  it.each([
    ["editor", null, "insight"],
    ["idea-editor", { type: "bigIdea" }, "bigIdea"],
    ["idea-editor", { type: "idea" }, "idea"],
    ["idea-editor", {}, "idea"],
    ["project", { type: "insight" }, "project"],
    ["reference", null, null],
    ["command", null, null],
  ])("the view %s shows %j as a note of kind %s", (view, note, kind) => {
    expect(kindOfOpenedNote(view, note)).toBe(kind);
  });
});

describe("what a note is called", () => {
  const files = new NoteFiles("/vault", [{ kind: "reference", id: "ref-19", file: "reference/Reading list.md" }]);
  it.each<[NoteKind, object, string]>([
    ["insight", { id: "i1", title: "Small inputs" }, "Small inputs"],
    ["insight", { id: "i1", title: "" }, "i1"],
    ["insight", { id: "i1", title: "   " }, "i1"],
    ["reference", { id: "doc-003" }, "doc-003"],
    ["reference", { id: "ref-19" }, "Reading list"],
    ["reference", { id: "ref-19", title: "Books" }, "Books"],
    ["moc", { id: "m1", theme: "Deep work", tag: "deep-work" }, "Deep work"],
    ["moc", { id: "readme", theme: "", tag: "deep-work" }, "readme"],
    ["area", { id: "a1", name: "Health" }, "Health"],
    // A note the program made, its file named by a random id: nothing there to read.
    ["reference", { id: "3f2a9c1e-7b4d-4e8a-9c2f-0d1e2f3a4b5c", title: "" }, "Untitled"],
  ])("a %s %j is called %s", (kind, item, label) => {
    expect(noteLabel(kind, item as { id: string }, files)).toBe(label);
  });
});
