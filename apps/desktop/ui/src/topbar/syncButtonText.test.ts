// @vitest-environment node
import { describe, expect, it } from "vitest";
import { conflictListNote } from "./syncButtonText";

describe("the line under the conflict list's heading", () => {
  it.each([
    ["copies only", 2, 0, "Same file edited on both devices. Pick which version to keep."],
    ["merged notes only, where there is nothing to pick", 0, 1, "Same note edited on both devices: both versions are inside it — open it to keep what you want from both."],
    [
      "both",
      1,
      1,
      "Same files edited on both devices. For a copy: pick which version to keep. A merged note holds both versions — open it to keep what you want from both.",
    ],
  ])("says what to do with %s", (_what, copies, merged, note) => {
    expect(conflictListNote(copies, merged)).toBe(note);
  });
});
