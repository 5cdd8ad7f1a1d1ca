// @vitest-environment node
// Files the load left out (bytes that are not UTF-8, front matter that does not parse or whose aliases expand too
// far, a second file of one id) are no item, so no save reaches them; nor may a writer that addresses a note by its
// kind and id, such as a restore from the archive of an item whose id names one of them.
import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeClockPerTest } from "../../testing/fakeClock";
import { aliasBomb, noteWith } from "../testing/aliasNotes";
import { MemoryVault } from "../testing/memoryVault";
import { flush, openStore } from "../testing/storeHarness";

fakeClockPerTest(Date.parse("2025-03-14T10:00:00Z"));
afterEach(() => vi.restoreAllMocks());

const bytesOf = (text: string) => new TextEncoder().encode(text);
/** Text as Latin-1 bytes: "é" is the byte E9, which is not UTF-8. */
const latin1 = (text: string) => Uint8Array.from(text, (ch) => ch.charCodeAt(0));

const record = (kind: string) => `---\nid: a\ntitle: Archived\narchivedAt: '2025-03-01'\narchiveType: ${kind}\n---\n`;

describe("a file the load left out", () => {
  it.each<[kind: string, file: string, bytes: Uint8Array, besides?: [string, string]]>([
    ["insight", "insights/a.md", latin1("---\nid: a\ntitle: Caf\u00e9\n---\n\nCr\u00e8me\n")],
    ["connection", "connections/a.md", bytesOf("---\nid: a\ntitle: [unclosed\n---\n\nText\n")],
    ["idea", "ideas/a.md", bytesOf(noteWith(aliasBomb(4, 10, "a")))],
    ["project", "projects/a.md", bytesOf("---\nid: p\ntitle: A copy\n---\n"), ["projects/p.md", "---\nid: p\ntitle: P\n---\n"]],
  ])("is not written over by a restore of the archived %s whose id names it", async (kind, file, bytes, besides) => {
    const vault = new MemoryVault();
    vault.putBytes(file, bytes);
    if (besides) vault.put(...besides);
    vault.put(`archive/2025-03-01-${kind}-a.md`, record(kind));
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { store } = await openStore(vault);
    expect(store.getState().unreadableFiles.map((f) => `${f.folder}/${f.file}`)).toEqual([file]);

    store.actions.restoreArchivedItem("a");
    await flush();
    expect(store.getState().writeError).toMatch(/^Refusing to change /);
    expect(store.getState().canRetryWrite).toBe(false);
    expect(vault.files.get(`/vault/${file}`)!.bytes).toEqual(bytes);
    expect(vault.list("archive")).toEqual([`archive/2025-03-01-${kind}-a.md`]);
    // The item stays in the archive, and no list holds it: nothing else can try to write it there.
    expect(store.getState().vault.archived.map((r) => r.item.id)).toEqual(["a"]);
    const writes = vault.log.filter((entry) => entry.startsWith("write ")).length;
    store.actions.clearWriteError();
    await flush();
    expect(store.getState().writeError).toBeNull();
    expect(vault.log.filter((entry) => entry.startsWith("write ")).length).toBe(writes);
    store.stop();
  });

  it("is not written over by a save of the note that was open when its file stopped loading", async () => {
    const vault = new MemoryVault();
    vault.put("insights/a.md", "---\nid: a\ntitle: Cafe\n---\n\nText\n");
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { store } = await openStore(vault);
    store.navigate("editor", store.getState().vault.insights[0] as never);
    store.setNavGuard("You have unsaved changes in this note.");
    // Saved meanwhile by another editor set to Latin-1.
    const bytes = latin1("---\nid: a\ntitle: Caf\u00e9\n---\n\nText\n");
    vault.putBytes("insights/a.md", bytes, Date.now() + 5000);
    await store.reload();
    expect(store.getState().unreadableFiles.map((f) => f.file)).toEqual(["a.md"]);

    store.actions.saveActiveNote({ title: "Cafe, edited" });
    await flush();
    expect(store.getState().writeError).not.toBeNull();
    expect(vault.files.get("/vault/insights/a.md")!.bytes).toEqual(bytes);
    store.stop();
  });
});
