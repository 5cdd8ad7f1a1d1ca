// @vitest-environment node
import { describe, expect, it } from "vitest";
import { connection } from "../shell/testing";
import { draftOf, isComplete, writtenConnection } from "./connectionDraft";

describe("connection drafts", () => {
  it.each([
    // sources, bridge → complete enough to be written
    [2, "A bridge", true],
    [3, "A bridge", true],
    [1, "A bridge", false],
    [0, "A bridge", false],
    [2, "   ", false],
    [2, "", false],
  ] as const)("%i sources, bridge %j: complete %s", (count, bridge, complete) => {
    const sources = Array.from({ length: count }, (_, i) => `s${i}`);
    expect(isComplete({ sources, bridge })).toBe(complete);
  });

  it("reads a stored connection and writes it back in the current form", () => {
    const stored = connection("c1", {
      title: "",
      sources: ["a", "b"],
      bridge: "Both",
      tags: ["#linked", "#systems"],
      body: "Why\n\n--- Implications ---\nUse",
      created: "2026-01-05",
    });
    const draft = draftOf(stored);
    expect(draft).toEqual({ title: "", sources: ["a", "b"], bridge: "Both", connection: "Why", possibleUse: "Use", topics: ["systems"] });
    expect(writtenConnection(stored, { ...draft, topics: [...draft.topics, "deep-work"] }, "2026-03-02")).toEqual({
      id: "c1",
      title: "Untitled Connection",
      sources: ["a", "b"],
      bridge: "Both",
      created: "2026-01-05",
      updated: "2026-03-02",
      type: "connection",
      tags: ["#linked", "#systems", "#deep-work"],
      body: "Why\n\n--- Possible Use ---\nUse",
      isNew: false,
    });
  });
});
