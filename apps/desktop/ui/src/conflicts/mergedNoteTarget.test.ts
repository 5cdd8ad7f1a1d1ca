// @vitest-environment node
import { describe, expect, it } from "vitest";
import { NoteFiles } from "../vault/formats/noteFiles";
import { emptyVault } from "../vault/state/vaultModel";
import { mergedNoteTarget } from "./mergedNoteTarget";

describe("where a merged note is settled", () => {
  const vault = emptyVault();
  vault.insights = [{ id: "i1" } as never, { id: "m-17" } as never];
  vault.projects = [{ id: "p1" } as never];
  vault.content.calendar = [{ id: "c1" } as never];

  it.each([
    ["insights/i1.md", "editor", "i1"],
    ["projects/p1.md", "project", "p1"],
    ["insights/unreadable.md", "conflicts", undefined],
    ["reference/r.md", "reference", undefined],
    ["feed/f.md", "feed", undefined],
    [".velmora/content/calendar/c1.md", "content-editor", "c1"],
    [".velmora/content/north-star.md", "content", undefined],
    // A note written elsewhere under a name of its own opens in its editor, not in the Conflicts view.
    ["insights/Meeting notes.md", "editor", "m-17"],
    ["archive/2025-03-14-insight-i9.md", "archive", undefined],
    ["literature/x.md", "conflicts", undefined],
  ])("%s opens %s", (path, view, id) => {
    const files = new NoteFiles("/vault", [{ kind: "insight", id: "m-17", file: "insights/Meeting notes.md" }]);
    const target = mergedNoteTarget(path, vault, files);
    expect(target.view).toBe(view);
    expect(target.note?.id).toBe(id);
  });
});
