// @vitest-environment node
import { describe, expect, it } from "vitest";
import { area, bigIdea, connection, idea, insight, project, vaultWith } from "../shell/testing";
import { NoteFiles } from "../vault/formats/noteFiles";
import { EDITOR_BACKLINK_KINDS, collectBacklinks, directionArrow, resolveOutgoing } from "./backlinks";

const files = new NoteFiles("/vault", [{ kind: "project", id: "p2", file: "projects/Kitchen.md" }]);

describe("backlinks", () => {
  const vault = vaultWith({
    insights: [
      insight("x"),
      insight("a", { links: [{ id: "x", reason: "because", direction: "lateral" }] }),
      insight("b", { links: [{ id: "y", reason: "no", direction: "lateral" }] }),
    ],
    connections: [connection("c1", { sources: ["a", "x"] }), connection("c2", { sources: ["a"] })],
    ideas: [idea("i1", { sourceConnections: ["x"] })],
    bigIdeas: [bigIdea("g1", { sourceConnections: ["x", "c1"] })],
    projects: [
      project("p1", "active", { knowledge: [{ type: "internal", noteId: "x" }, { type: "external", id: "x", url: "u" }] }),
      project("p2", "active", { title: "", knowledge: [{ type: "internal", noteId: "x" }] }),
    ],
    areas: [area("r1", { name: "Health", resources: [{ label: "l", internalId: "x", internalType: "insight" }] })],
  });

  it("lists every kind in table order, each with where it opens", () => {
    expect(collectBacklinks(vault, files, "x").map((b) => [b.kind, b.id, b.title, b.view, b.reason])).toEqual([
      ["insight", "a", "Insight a", "editor", "because"],
      ["connection", "c1", "Connection c1", "connection-editor", undefined],
      ["idea", "i1", "Idea i1", "idea-editor", undefined],
      ["bigIdea", "g1", "Big g1", "idea-editor", undefined],
      ["project", "p1", "Project p1", "project", undefined],
      // Without a title, a note is called by its file's name.
      ["project", "p2", "Kitchen", "project", undefined],
      ["area", "r1", "Health", "area", undefined],
    ]);
    expect(collectBacklinks(vault, files, "x", EDITOR_BACKLINK_KINDS).map((b) => b.kind)).toEqual(["insight", "connection", "project", "project", "area"]);
    expect(collectBacklinks(vault, files, "x").map((b) => b.label)).toEqual(["insight", "connection", "idea", "big idea", "project", "project", "area"]);
  });

  it("shows only outgoing links whose target is a stored insight or connection, and their arrows", () => {
    const links = [
      { id: "a", reason: "r1", direction: "downstream" },
      { id: "gone", reason: "r2", direction: "upstream" },
      { id: "b", reason: "r3", direction: "sideways" },
      // The starter insights link to the starter connection.
      { id: "c1", reason: "r4", direction: "downstream" },
      null,
    ];
    expect(resolveOutgoing(links, vault, files).map((o) => [o.index, o.target.id, o.title, o.view, directionArrow(o.direction)])).toEqual([
      [0, "a", "Insight a", "editor", "↓"],
      [2, "b", "Insight b", "editor", "↔"],
      [3, "c1", "Connection c1", "connection-editor", "↓"],
    ]);
    expect(directionArrow("upstream")).toBe("↑");
  });
});
