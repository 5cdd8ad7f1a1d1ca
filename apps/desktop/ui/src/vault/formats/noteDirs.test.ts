// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { LARGE_FILE_BYTES } from "../io/vaultIO";
import { MemoryVault } from "../testing/memoryVault";
import { parseInsight } from "./kinds/insight";
import { parseArchive } from "./kinds/archive";
import { parseReference } from "./kinds/reference";
import { loadDir, loadNoteDir, NoteParseCache, pruneDir } from "./noteDirs";

describe("loadDir", () => {
  it("reads the folder's .md files in file-name order and skips what the reader refuses", async () => {
    const vault = new MemoryVault();
    vault.put("insights/b.md", "---\nid: b\n---\n");
    vault.put("insights/a.md", "---\nid: a\n---\n");
    vault.put("insights/c.md", "---\ntitle: no id\n---\n");
    vault.put("insights/d.md", "---\nid: ../escape\n---\n");
    vault.put("insights/e.txt", "---\nid: e\n---\n");
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const items = await loadDir(vault, "/vault/insights", parseInsight);
    expect(items.map((i) => i.id)).toEqual(["a", "b"]);
    expect(warn.mock.calls.map((c) => c[0])).toEqual([
      "Failed to parse /vault/insights/c.md:",
      "Failed to parse /vault/insights/d.md:",
    ]);
    warn.mockRestore();
  });

  it("leaves conflict copies out, so the original's id is loaded once", async () => {
    const vault = new MemoryVault();
    vault.put("insights/a.md", "---\nid: a\ntitle: mine\n---\n");
    vault.put("insights/a (conflict, dev-b, 2026-03-02).md", "---\nid: a\ntitle: theirs\n---\n");
    const items = await loadDir(vault, "/vault/insights", parseInsight);
    expect(items.map((i) => [i.id, i.title])).toEqual([["a", "mine"]]);
  });

  it("gives nothing for a missing folder and skips null results", async () => {
    const vault = new MemoryVault();
    expect(await loadDir(vault, "/vault/none", parseInsight)).toEqual([]);
    vault.put("x/a.md", "a");
    expect(await loadDir(vault, "/vault/x", () => null)).toEqual([]);
  });
});

describe("loadNoteDir", () => {
  const rows = (files: { folder: string; file: string; reason: string }[]) => files.map((f) => [f.folder, f.file, f.reason]);

  it("lists every file left out with its folder, name and reason, in file-name order, and logs nothing", async () => {
    const vault = new MemoryVault();
    vault.put("insights/a.md", "---\nid: a\n---\n");
    vault.put("insights/b.md", "# Plain markdown\n\nNo front matter here.\n");
    vault.put("insights/c.md", "---\nid: [unclosed\n---\n");
    vault.put("insights/d.md", "---\nid: a\ntitle: copy\n---\n");
    vault.put("insights/e.md", "---\nid: sub/e\n---\n");
    vault.put("insights/f.md", "---\nid: f\n---\n");
    vault.failReads.add("/vault/insights/f.md");
    const warn = vi.spyOn(console, "warn");
    const { items, unreadable } = await loadNoteDir(vault, "/vault/insights", parseInsight, { identity: "own-id" });
    expect(items.map((i) => i.id)).toEqual(["a"]);
    expect(rows(unreadable)).toEqual([
      ["insights", "b.md", 'No front matter (a "---" block with an id)'],
      ["insights", "c.md", expect.stringMatching(/^Front matter does not parse: .*\(line 3 of the file\)$/)],
      ["insights", "d.md", 'Same id as a.md ("a"): only that file is loaded'],
      ["insights", "e.md", 'Unsafe id refused: "sub/e"'],
      ["insights", "f.md", "Could not be read: Permission denied (os error 13)"],
    ]);
    expect(unreadable[0].path).toBe("/vault/insights/b.md");
    expect(warn).not.toHaveBeenCalled();
    warn.mockRestore();
  });

  it("gives each id-less reference its file name, and reports archive files that are not records", async () => {
    const vault = new MemoryVault();
    for (const name of ["Guide.md", "faq.md", "setup.md"]) vault.put(`reference/${name}`, `# ${name}\n`);
    vault.put("archive/stray.md", "# not an archive record\n");
    vault.put("archive/no-id.md", "---\ntitle: t\narchivedAt: '2025-03-01'\narchiveType: reference\n---\n");
    const reference = await loadNoteDir(vault, "/vault/reference", parseReference, { identity: "id-from-file-name" });
    expect(reference.items.map((r) => [r.id, r.content])).toEqual([
      ["Guide", "# Guide.md"],
      ["faq", "# faq.md"],
      ["setup", "# setup.md"],
    ]);
    expect(reference.unreadable).toEqual([]);
    const archive = await loadNoteDir(vault, "/vault/archive", parseArchive, { nullReason: "Not an archive record" });
    expect(rows(archive.unreadable)).toEqual([
      ["archive", "no-id.md", "Missing required field: id"],
      ["archive", "stray.md", "Not an archive record"],
    ]);
  });

  it("a file's entry changes its version when its text changes, not otherwise", async () => {
    const vault = new MemoryVault();
    vault.put("insights/x.md", "no front matter");
    const version = async () => (await loadNoteDir(vault, "/vault/insights", parseInsight, { identity: "own-id" })).unreadable[0].version;
    const first = await version();
    expect(await version()).toBe(first);
    vault.put("insights/x.md", "no front matter, edited");
    expect(await version()).not.toBe(first);
  });
});

describe("loadNoteDir with the cache of the load before", () => {
  const note = (id: string, title: string) => `---\nid: ${id}\ntitle: ${title}\n---\n\nText`;
  const load = (vault: MemoryVault, cache: NoteParseCache) => loadNoteDir(vault, "/vault/insights", parseInsight, { identity: "own-id" }, cache);

  it("reads only the notes that changed, keeps the others' items, and still finds a clash of ids", async () => {
    const vault = new MemoryVault();
    for (const id of ["a", "b", "c"]) vault.put(`insights/${id}.md`, note(id, id.toUpperCase()), 1000);
    const cache = new NoteParseCache();
    const first = await load(vault, cache);
    vault.textReads.length = 0;
    expect(await load(vault, cache)).toBe(first);
    expect(vault.textReads).toEqual([]);

    vault.put("insights/b.md", note("b", "B, edited"), 2000);
    const second = await load(vault, cache);
    expect(vault.textReads).toEqual(["/vault/insights/b.md"]);
    expect(second.items.map((i) => i.title)).toEqual(["A", "B, edited", "C"]);
    expect(second.items[0]).toBe(first.items[0]);
    expect(second.items[2]).toBe(first.items[2]);

    // Another id makes the folder's identities change: built the whole way, the clash is found.
    vault.put("insights/c.md", note("a", "C as a"), 3000);
    const third = await load(vault, cache);
    expect(third.items.map((i) => i.title)).toEqual(["A", "B, edited"]);
    expect(third.unreadable.map((u) => [u.file, u.reason])).toEqual([["c.md", 'Same id as a.md ("a"): only that file is loaded']]);
  });

  it("keeps what was read in part through edits of other notes, and forgets it once the note is read whole", async () => {
    const vault = new MemoryVault();
    for (const id of ["a", "b", "c"]) vault.put(`insights/${id}.md`, note(id, id.toUpperCase()), 1000);
    vault.put("insights/b.md", note("b", "B") + "x".repeat(LARGE_FILE_BYTES), 1000);
    const cache = new NoteParseCache();
    expect((await load(vault, cache)).partial).toEqual(["/vault/insights/b.md"]);
    vault.put("insights/c.md", note("c", "C, edited"), 2000);
    expect((await load(vault, cache)).partial).toEqual(["/vault/insights/b.md"]);
    vault.put("insights/a.md", note("a", "A") + "y".repeat(LARGE_FILE_BYTES), 3000);
    expect((await load(vault, cache)).partial).toEqual(["/vault/insights/a.md", "/vault/insights/b.md"]);
    vault.put("insights/b.md", note("b", "B, short again"), 4000);
    expect((await load(vault, cache)).partial).toEqual(["/vault/insights/a.md"]);
    // Only a folder built the whole way can leave a note no longer listed in the cache.
    expect(cache.mayHoldUnlisted).toBe(true);
    cache.keepOnly(new Set(["/vault/insights/a.md", "/vault/insights/b.md", "/vault/insights/c.md"]));
    vault.put("insights/c.md", note("c", "C, again"), 5000);
    await load(vault, cache);
    expect(cache.mayHoldUnlisted).toBe(false);
  });

  it("reads a file it could not read before again, though its listing did not change", async () => {
    const vault = new MemoryVault();
    vault.put("insights/a.md", note("a", "A"), 1000);
    vault.failReads.add("/vault/insights/a.md");
    const cache = new NoteParseCache();
    expect((await load(vault, cache)).items).toEqual([]);
    vault.failReads.clear();
    expect((await load(vault, cache)).items.map((i) => i.title)).toEqual(["A"]);
  });
});

describe("pruneDir", () => {
  it("deletes the .md files not kept and leaves other files", async () => {
    const vault = new MemoryVault();
    vault.put("c/a.md", "");
    vault.put("c/b.md", "");
    vault.put("c/n.json", "");
    await pruneDir(vault, "/vault/c", new Set(["a.md"]));
    expect(vault.list("c")).toEqual(["c/a.md", "c/n.json"]);
  });
});
