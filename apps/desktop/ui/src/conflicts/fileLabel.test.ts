// @vitest-environment node
import { describe, expect, it } from "vitest";
import { NoteFiles } from "../vault/formats/noteFiles";
import { emptyVault } from "../vault/state/vaultModel";
import { fileLabel } from "./fileLabel";

describe("what the sync screens call a file", () => {
  const vault = emptyVault();
  vault.insights = [
    { id: "5f0c2b8e-93a1-4c55-b7d2-1e6f0a9c3d47", title: "Small consistent inputs" } as never,
    { id: "untitled", title: "" } as never,
    { id: "m-17", title: "" } as never,
  ];
  const files = new NoteFiles("/vault", [{ kind: "insight", id: "m-17", file: "insights/Meeting notes.md" }]);
  vault.areas = [{ id: "a1", name: "Health" } as never];
  vault.mocs = [{ id: "m1", theme: "Learning" } as never];
  vault.feed = [{ id: "feed-1", text: "  A capture\nwith a second line" } as never];
  vault.content.calendar = [{ id: "c1", hook: "Why notes compound" } as never];

  it.each([
    // A note by its title (or the field that names its kind), never by the id its file is named after.
    ["insights/5f0c2b8e-93a1-4c55-b7d2-1e6f0a9c3d47.md", "Small consistent inputs"],
    ["areas/a1.md", "Health"],
    ["mocs/m1.md", "Learning"],
    ["feed/feed-1.md", "A capture"],
    [".velmora/content/calendar/c1.md", "Why notes compound"],
    // A note without a title as every view calls it: by its file's name.
    ["insights/untitled.md", "untitled"],
    ["insights/Meeting notes.md", "Meeting notes"],
    // Not in memory, or not a note: its file name.
    ["insights/unknown.md", "unknown.md"],
    ["insights/sub/5f0c2b8e-93a1-4c55-b7d2-1e6f0a9c3d47.md", "5f0c2b8e-93a1-4c55-b7d2-1e6f0a9c3d47.md"],
    [".velmora/content/north-star.md", "north-star.md"],
    ["assets/photo.png", "photo.png"],
    ["notes.md", "notes.md"],
  ])("%s is shown as %j", (path, label) => {
    expect(fileLabel(path, vault, files)).toBe(label);
  });
});
