// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeClockPerTest } from "../../testing/fakeClock";
import { MemoryVault } from "../testing/memoryVault";
import { flush, insightFile, openStore } from "../testing/storeHarness";

const T0 = Date.parse("2025-03-14T10:00:00Z");
fakeClockPerTest(T0);
afterEach(() => vi.restoreAllMocks());

// A note written elsewhere, its file named for people rather than by its id.
const MEETING = "insights/Meeting notes.md";

describe("notes whose file is not named by their id", () => {
  it("are saved to their own file, archived from it, and stay one note across reloads", async () => {
    const vault = new MemoryVault();
    vault.put(MEETING, insightFile("m-17", "Meeting"));
    vault.put("insights/other.md", insightFile("other", "Other"));
    const h = await openStore(vault);
    const note = h.store.getState().vault.insights.find((i) => i.id === "m-17")!;

    h.store.navigate("editor", note as never);
    h.store.actions.saveActiveNote({ title: "Meeting, edited" });
    await flush();
    expect(h.store.getState().writeError).toBeNull();
    expect(vault.text(MEETING)).toContain("title: Meeting, edited");
    expect(vault.list("insights")).toEqual([MEETING, "insights/other.md"]);

    await h.store.reload();
    expect(h.store.getState().vault.insights.map((i) => [i.id, i.title])).toEqual([
      ["m-17", "Meeting, edited"],
      ["other", "Other"],
    ]);
    expect(h.store.getState().unreadableFiles).toEqual([]);

    h.store.actions.archiveInsight("m-17");
    await flush();
    expect(h.store.getState().writeError).toBeNull();
    expect(vault.list("insights")).toEqual(["insights/other.md"]);
    expect(vault.list("archive")).toHaveLength(1);
    expect(vault.text(vault.list("archive")[0])).toContain("title: Meeting, edited");
    h.store.stop();
  });
});

describe("notes filed under crossed names", () => {
  // "Meeting.md" holds the note whose id is "Notes"; "Notes.md" is another note's own file.
  const MEETING_FILE = "insights/Meeting.md";
  const NOTES_FILE = "insights/Notes.md";

  it("each note is saved to and archived from its own file; a restore by id never overwrites the other", async () => {
    const vault = new MemoryVault();
    vault.put(MEETING_FILE, insightFile("Notes", "Meeting"));
    vault.put(NOTES_FILE, insightFile("n-2", "Other"));
    const other = vault.text(NOTES_FILE);
    const h = await openStore(vault);
    expect(h.store.getState().vault.insights.map((i) => i.id).sort()).toEqual(["Notes", "n-2"]);

    h.store.navigate("editor", h.store.getState().vault.insights.find((i) => i.id === "Notes") as never);
    h.store.actions.saveActiveNote({ title: "Meeting, edited" });
    await flush();
    expect(vault.text(MEETING_FILE)).toContain("title: Meeting, edited");
    expect(vault.text(NOTES_FILE)).toBe(other);

    h.store.actions.archiveInsight("Notes");
    await flush();
    expect(vault.list("insights")).toEqual([NOTES_FILE]);
    expect(vault.text(NOTES_FILE)).toBe(other);

    // Once a reload found Notes.md to be the other note's, the archived note has no file of its own to go back to.
    await h.store.reload();
    vi.spyOn(console, "error").mockImplementation(() => {});
    h.store.actions.restoreArchivedItem("Notes");
    await flush();
    expect(h.store.getState().writeError).not.toBeNull();
    expect(vault.text(NOTES_FILE)).toBe(other);
    expect(vault.list("archive")).toHaveLength(1);
    h.store.stop();
  });
});
