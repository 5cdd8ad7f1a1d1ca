// @vitest-environment node
import { describe, expect, it } from "vitest";
import { MemoryVault } from "../testing/memoryVault";
import { NOTE_KINDS, kindOfFolder, kindsOpenedIn, type NoteKind } from "./noteKinds";

const KINDS = Object.keys(NOTE_KINDS) as NoteKind[];

describe("the note kinds table", () => {
  it.each(KINDS)("%s: the writer and the deleter use the kind's folder", async (kind) => {
    const vault = new MemoryVault();
    const { folder, write, remove } = NOTE_KINDS[kind];
    await vault.ensureDir(`/vault/${folder}`);
    await write(vault, "/vault", { id: "n1", title: "T", theme: "T", name: "T", text: "T", status: "active" } as never);
    expect(vault.text(`${folder}/n1.md`)).toBeDefined();
    await remove(vault, "/vault", "n1");
    expect(vault.text(`${folder}/n1.md`)).toBeUndefined();
    expect(kindOfFolder(folder)).toBe(kind);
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
});
