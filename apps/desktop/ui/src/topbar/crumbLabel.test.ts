// @vitest-environment node
import { describe, expect, it } from "vitest";
import { NoteFiles } from "../vault/formats/noteFiles";
import { emptyVault } from "../vault/state/vaultModel";
import { crumbLabel } from "./crumbLabel";

describe("what the breadcrumb calls an entry", () => {
  const vault = emptyVault();
  vault.insights = [{ id: "i1", title: "" } as never, { id: "m-17", title: "" } as never, { id: "i2", title: "Focus" } as never];
  vault.areas = [{ id: "a1", name: "Health" } as never];
  const files = new NoteFiles("/vault", [{ kind: "insight", id: "m-17", file: "insights/Meeting notes.md" }]);

  it.each([
    ["a titled note", "editor", { id: "i2", title: "Focus" }, "Focus"],
    ["a stored note without a title, by its file's name", "editor", { id: "i1", title: "" }, "i1"],
    ["a note filed under another name", "editor", { id: "m-17", title: "" }, "Meeting notes"],
    ["an area by its name", "area", { id: "a1", name: "Health" }, "Health"],
    ["a new note without a title, by its view", "editor", { id: "new-1", title: "", isNew: true }, "Editor"],
    ["a calendar entry by its hook", "content-editor", { id: "c1", hook: "The hook" }, "The hook"],
    ["settings, as the sidebar names it", "settings", null, "Settings"],
  ])("%s", (_what, view, note, label) => {
    expect(crumbLabel(view, note, vault, files)).toBe(label);
  });
});
