import { afterEach, describe, expect, it, vi } from "vitest";
import type { FakeHost } from "../bridge/testing/fakeHost";
import { settle, settleAll } from "../testing/render";
import { mountView } from "../testing/vaultView";
import type { SyncStore } from "../sync/syncStore";
import type { VaultStore } from "../vault/store/vaultStore";
import type { MemoryVault } from "../vault/testing/memoryVault";
import { insightFile } from "../vault/testing/storeHarness";
import { ConflictView } from "./ConflictView";

const note = { original: "insights/a.md", copy: "insights/a (conflict, dev2, 2026-03-02).md" };
const photo = { original: "assets/p.png", copy: "assets/p (conflict, dev2, 2026-03-02).png" };

let host: FakeHost;
let store: VaultStore;
let sync: SyncStore;
let vault: MemoryVault;

afterEach(() => {
  vi.restoreAllMocks();
});

/** The two versions exist both for the page's reads (the host's files) and for the store's resolution. */
function putFile(relative: string, text: string) {
  host.fs.mkdirp(`/vault/${relative.slice(0, relative.lastIndexOf("/"))}`);
  host.fs.writeFile(`/vault/${relative}`, text);
  vault.put(relative, text);
}

/** The conflicting files appear after the store's first load, as a sync pass writes them. */
async function mount(conflicts = [note, photo]) {
  const mounted = await mountView(<ConflictView vaultPath="/vault/" />, (_, h) => h.handle("trigger_sync", () => null), { vaultPath: "/vault/" });
  ({ host, store, sync, vault } = mounted);
  putFile(note.original, insightFile("a", "Reading list"));
  putFile(note.copy, "theirs");
  if (conflicts.includes(photo)) {
    putFile(photo.original, "photo here");
    putFile(photo.copy, "photo there");
  }
  // A pass reports them.
  await mounted.change(() => host.emit("sync-poll-status", { status: "success", result: { ...NOTHING, conflicts } }));
}

const NOTHING = { uploaded: 0, downloaded: 0, conflicts: [], deleted_local: 0, deleted_remote: 0 };

const q = (selector: string) => document.body.querySelector(selector) as HTMLElement | null;
const rows = () => [...document.body.querySelectorAll(".conflicts-row")] as HTMLButtonElement[];
const button = (text: string) => [...document.body.querySelectorAll("button")].find((b) => b.textContent?.trim() === text) as HTMLButtonElement;
const panes = () => [q("[data-testid=conflict-mine]")?.textContent, q("[data-testid=conflict-theirs]")?.textContent];

describe("ConflictView", () => {
  it("lists the pending copies and shows both versions of the selected one", async () => {
    await mount();
    expect(q(".conflicts-count")?.textContent).toBe("2 unresolved");
    // A note by its title, any other file by its name; the path below each.
    expect(rows().map((r) => r.querySelector(".conflicts-row-name")?.textContent)).toEqual(["Reading list", "p.png"]);
    expect(rows().map((r) => r.querySelector(".conflicts-row-path")?.textContent)).toEqual(["insights/a.md", "assets/p.png"]);
    expect(q(".conflicts-none")?.textContent).toBe("Select a conflict to review");
    await settle(() => rows()[0].click());
    await settleAll();
    expect(q(".conflicts-detail-name")?.textContent).toBe("Reading list");
    expect(panes()).toEqual([insightFile("a", "Reading list"), "theirs"]);
    expect(rows()[0].classList.contains("conflicts-row--selected")).toBe(true);
    expect(host.callsOf("fs.read_text_file")).toEqual([{ path: "/vault/insights/a.md" }, { path: `/vault/${note.copy}` }]);
  });

  it("a copy that is there but cannot be read shows the failure in both panes", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await mount();
    host.fs.remove(`/vault/${photo.copy}`);
    await settle(() => rows()[1].click());
    await settleAll();
    expect(panes()).toEqual(["(Failed to load file)", "(Failed to load file)"]);
    expect(error.mock.calls[0][0]).toBe("Failed to read conflict files:");
    expect(sync.getState().pendingConflicts).toEqual([note, photo]);
  });

  it("a conflict settled on another device says so and leaves the list, when selected or resolved", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await mount();
    // The other device's resolution reached this one: the copy is gone, the list has not looked yet.
    host.fs.remove(`/vault/${photo.copy}`);
    vault.files.delete(`/vault/${photo.copy}`);
    await settle(() => rows()[1].click());
    await settleAll();
    expect(q("[data-testid=conflict-notice]")?.textContent).toBe(
      "“p.png” was already resolved elsewhere — its conflict copy is gone, so it left the list.",
    );
    expect(sync.getState().pendingConflicts).toEqual([note]);
    expect(q(".conflicts-none")?.textContent).toBe("Select a conflict to review");
    expect(q("[data-testid=conflict-mine]")).toBeNull();

    // Selected before the copy went, Keep Theirs finds it gone: nothing is written, the list is refreshed.
    await settle(() => rows()[0].click());
    await settleAll();
    host.fs.remove(`/vault/${note.copy}`);
    vault.files.delete(`/vault/${note.copy}`);
    await settle(() => button("Keep Theirs").click());
    await settleAll();
    expect(q("[data-testid=conflict-notice]")?.textContent).toBe(
      "“Reading list” was already resolved elsewhere — its conflict copy is gone, so it left the list.",
    );
    expect(vault.text("insights/a.md")).toBe(insightFile("a", "Reading list"));
    expect(sync.getState().pendingConflicts).toEqual([]);
    expect(q(".conflicts-empty")?.textContent).toBe("No conflicts");
    expect(error).not.toHaveBeenCalled();
  });

  it("Keep Theirs puts the copy's bytes in place and drops the copy; the selection goes with it", async () => {
    await mount();
    await settle(() => rows()[0].click());
    await settleAll();
    await settle(() => button("Keep Theirs").click());
    await settleAll();
    expect(vault.text("insights/a.md")).toBe("theirs");
    expect(vault.text(note.copy) !== undefined).toBe(false);
    expect(sync.getState().pendingConflicts).toEqual([photo]);
    expect(q("[data-testid=conflict-mine]")).toBeNull();
    expect(q(".conflicts-none")?.textContent).toBe("Select a conflict to review");
  });

  it("resolving the selected conflict elsewhere clears the selection; Dismiss all empties the list", async () => {
    await mount();
    await settle(() => rows()[0].click());
    await settleAll();
    await settle(() => void sync.actions.resolveConflict(note, true));
    await settleAll();
    expect(vault.text("insights/a.md")).toBe(insightFile("a", "Reading list"));
    expect(q("[data-testid=conflict-mine]")).toBeNull();
    await settle(() => button("Dismiss all").click());
    expect(sync.getState().pendingConflicts).toEqual([]);
    expect(q(".conflicts-empty")?.textContent).toBe("No conflicts");
    expect(q(".conflicts-none")?.textContent).toBe("No conflicts to review");
    expect(button("Dismiss all")).toBeUndefined();
  });

  it("lists a note merged with both versions inside, shows it as it stands and opens its editor", async () => {
    await mount([note]);
    const merged = insightFile("m1", "Merged").replace("Text\n", "<<<<<<< local\nmine\n=======\n-base\n-------\ntheirs\n>>>>>>> remote");
    putFile("insights/m1.md", merged);
    await settle(() => void store.reload());
    await settleAll();
    await settle(() => host.emit("sync-poll-status", { status: "success", result: { ...NOTHING, uploaded: 1 } }));
    await settleAll();
    expect(q(".conflicts-count")?.textContent).toBe("2 unresolved");
    const row = q("[data-merged='insights/m1.md']") as HTMLButtonElement;
    expect(row.querySelector(".conflicts-row-name")?.textContent).toBe("Merged");
    expect(row.querySelector(".conflicts-row-merged")?.textContent).toBe("merged — both versions inside");
    await settle(() => row.click());
    await settleAll();
    expect(q("[data-testid=conflict-merged]")?.textContent).toBe(merged);
    expect(q("[data-testid=conflict-mine]")).toBeNull();
    await settle(() => button("Open note").click());
    expect(store.getState().activeView).toBe("editor");
    expect(store.getState().activeNote?.id).toBe("m1");
  });

  it("does not list a pair whose paths leave the vault", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const hostile = { original: "../outside.md", copy: "insights/x (conflict, d, 2026-03-02).md" };
    await mount([hostile, note]);
    expect(rows().map((r) => r.querySelector(".conflicts-row-path")?.textContent)).toEqual(["insights/a.md"]);
    expect(q(".conflicts-count")?.textContent).toBe("1 unresolved");
    expect(warn).toHaveBeenCalled();
  });
});

describe("ConflictView on a vault whose notes are filed under crossed names", () => {
  // "Meeting.md" holds the note whose id is "Notes"; "Notes.md" is another note's own file, and it is in conflict.
  const MEETING = "insights/Meeting.md";
  const NOTES = "insights/Notes.md";
  const crossed = { original: NOTES, copy: "insights/Notes (conflict, dev2, 2026-03-02).md" };
  const meeting = insightFile("Notes", "Meeting");
  const mine = insightFile("n-2", "Other");

  it.each([
    ["Keep Theirs", "theirs"],
    ["Keep Mine", mine],
  ])("%s settles the file the conflict names and no other", async (label, kept) => {
    const mounted = await mountView(
      <ConflictView vaultPath="/vault/" />,
      (v, h) => {
        h.handle("trigger_sync", () => null);
        for (const [path, text] of [[MEETING, meeting], [NOTES, mine]]) {
          h.fs.mkdirp("/vault/insights");
          h.fs.writeFile(`/vault/${path}`, text);
          v.put(path, text);
        }
      },
      { vaultPath: "/vault/" },
    );
    ({ host, store, sync, vault } = mounted);
    expect(store.getState().noteFiles.noteAt(MEETING)).toEqual({ kind: "insight", id: "Notes" });
    putFile(crossed.copy, "theirs");
    await mounted.change(() => host.emit("sync-poll-status", { status: "success", result: { ...NOTHING, conflicts: [crossed] } }));
    await settle(() => rows()[0].click());
    await settleAll();
    expect(panes()).toEqual([mine, "theirs"]);
    await settle(() => button(label).click());
    await settleAll();
    expect(vault.text(NOTES)).toBe(kept);
    expect(vault.text(MEETING)).toBe(meeting);
    expect(vault.has(crossed.copy)).toBe(false);
    expect(vault.list("insights")).toEqual([MEETING, NOTES]);
    expect(sync.getState().pendingConflicts).toEqual([]);
  });
});
