import { describe, expect, it } from "vitest";
import { connection, idea, insight, project, vaultWith } from "../shell/testing";
import type { Moc } from "../vault/formats/types";
import {
  GRAPH_COLORS,
  GRAPH_NODE_LIMIT,
  buildGraph,
  capNotice,
  countLine,
  nodeColor,
  nodeRadius,
  sameGraph,
  shortLabel,
  showsLabel,
} from "./graphModel";

function moc(id: string, fields: Partial<Moc> = {}): Moc {
  return { id, theme: `Theme ${id}`, tag: id, contributingNotes: [], confirmedAt: "2026-01-01", status: "active", purpose: "", ...fields };
}

describe("graph nodes and edges", () => {
  it("takes every source list in order, maps of content of every status, and leaves big ideas out", () => {
    const vault = vaultWith({
      insights: [insight("i1", { status: "raw", links: [{ id: "i2", reason: "because", direction: "lateral" }] }), insight("i2")],
      connections: [connection("c1", { sources: ["i1", "i2"] })],
      ideas: [idea("d1", { sourceConnections: ["c1"] })],
      mocs: [moc("m1", { contributingNotes: ["c1"] }), moc("m2", { status: "archived", theme: "Old" })],
      projects: [project("p1", "completed")],
      bigIdeas: [{ id: "b1", title: "Big", type: "bigIdea", audience: "", sourceConnections: ["c1"], possibleOutputs: [], created: "", status: "active", thesis: "", whyItMatters: "" }],
    });
    const graph = buildGraph(vault);
    expect(graph.nodes).toEqual([
      { id: "i1", label: "Insight i1", type: "insight", status: "raw", links: 1 },
      { id: "i2", label: "Insight i2", type: "insight", status: "linked", links: 0 },
      { id: "c1", label: "Connection c1", type: "connection", links: 2 },
      { id: "d1", label: "Idea d1", type: "idea", links: 0 },
      { id: "m1", label: "Theme m1", type: "moc", links: 1 },
      { id: "m2", label: "Old", type: "moc", links: 0 },
      { id: "p1", label: "Project p1", type: "project", links: 0 },
    ]);
    // The idea's source is no edge; the insight edge carries its reason.
    expect(graph.edges).toEqual([
      { source: "i1", target: "i2", reason: "because" },
      { source: "c1", target: "i1" },
      { source: "c1", target: "i2" },
      { source: "m1", target: "c1" },
    ]);
    expect(graph).toMatchObject({ total: 7, capped: false });
  });

  it("draws edges only between drawn nodes", () => {
    const vault = vaultWith({
      insights: [insight("i1", { links: [{ id: "gone", reason: "", direction: "lateral" }, { id: "b1", reason: "", direction: "lateral" }] })],
      connections: [connection("c1", { sources: ["i1", "missing"] })],
      // The connection c9 was archived: the map's edge to it goes with it.
      mocs: [moc("m1", { contributingNotes: ["c9", "c1"] })],
    });
    expect(buildGraph(vault).edges).toEqual([
      { source: "c1", target: "i1" },
      { source: "m1", target: "c1" },
    ]);
  });

  it("reads hand-edited items without failing: missing lists, a numeric title, a link that is no record, a map without a theme", () => {
    const broken = {
      insights: [{ ...insight("i1"), title: 42, links: [null, "text", { id: "i1" }] }],
      connections: [{ ...connection("c1"), sources: "i1" }],
      ideas: [],
      mocs: [{ ...moc("m1"), contributingNotes: undefined, theme: undefined }],
      projects: [],
    } as unknown as Parameters<typeof buildGraph>[0];
    const graph = buildGraph(broken);
    expect(graph.nodes.map((n) => [n.label, n.links])).toEqual([
      ["42", 3],
      ["Connection c1", 0],
      // A map without a theme goes by its file's name, never by an empty label.
      ["m1", 0],
    ]);
    expect(graph.edges).toEqual([{ source: "i1", target: "i1", reason: "" }]);
  });

  it("caps at 150 nodes, the best linked first and ties in list order, with the notice", () => {
    // 151 insights with no links except the first, which has one: the last insight is left out.
    const insights = Array.from({ length: 151 }, (_, i) => insight(`n${String(i).padStart(3, "0")}`));
    insights[0] = insight("n000", { links: [{ id: "n150", reason: "", direction: "lateral" }] });
    const graph = buildGraph(vaultWith({ insights }));
    expect(graph.nodes).toHaveLength(GRAPH_NODE_LIMIT);
    expect(graph.nodes.map((n) => n.id)).toEqual(insights.slice(0, 150).map((n) => n.id));
    expect(graph).toMatchObject({ total: 151, capped: true });
    // n150 is not drawn, so the first insight's link gives no edge.
    expect(graph.edges).toEqual([]);
    expect(capNotice(graph.total)).toBe("Showing top 150 of 151 by connections");

    // A well-linked project late in the lists is drawn ahead of unlinked insights.
    const connections = [connection("c1", { sources: ["a", "b"] })];
    const ranked = buildGraph(vaultWith({ insights, connections }));
    expect(ranked.nodes[0].id).toBe("c1");
    expect(ranked.nodes[1].id).toBe("n000");
    expect(ranked.nodes.map((n) => n.id)).not.toContain("n149");
  });

  it("tells a graph that draws the same from one that changed", () => {
    const make = (title: string, reason = "r") =>
      buildGraph(vaultWith({ insights: [insight("i1", { title, links: [{ id: "i2", reason, direction: "lateral" }] }), insight("i2")] }));
    expect(sameGraph(make("A"), make("A"))).toBe(true);
    expect(sameGraph(make("A"), make("B"))).toBe(false);
    expect(sameGraph(make("A"), make("A", "other reason"))).toBe(false);
    expect(sameGraph(make("A"), buildGraph(vaultWith({ insights: [insight("i1", { title: "A" })] })))).toBe(false);
  });

  it("counts nodes and edges in the header", () => {
    expect(countLine(0, 0)).toBe("0 nodes · 0 edges");
    expect(countLine(12, 1)).toBe("12 nodes · 1 edge");
    expect(countLine(1, 0)).toBe("1 node · 0 edges");
  });
});

describe("graph node drawing", () => {
  it.each([
    [0, 6, false],
    [1, 7, false],
    [2, 10, true],
    [5, 19, true],
  ])("a node with %i links has radius %i; label without hovering: %s", (links, radius, label) => {
    expect(nodeRadius(links)).toBe(radius);
    expect(showsLabel(links, false)).toBe(label);
    expect(showsLabel(links, true)).toBe(true);
  });

  it("shortens labels over 30 characters", () => {
    expect(shortLabel("a".repeat(30))).toBe("a".repeat(30));
    expect(shortLabel(`${"b".repeat(30)}c`)).toBe(`${"b".repeat(30)}…`);
  });

  it.each([
    [{ type: "insight", status: "raw" }, GRAPH_COLORS.raw],
    [{ type: "insight", status: "linked" }, GRAPH_COLORS.linked],
    [{ type: "insight", status: "used" }, GRAPH_COLORS.used],
    [{ type: "insight", status: "odd" }, GRAPH_COLORS.used],
    [{ type: "connection" }, GRAPH_COLORS.connection],
    [{ type: "idea" }, GRAPH_COLORS.idea],
    [{ type: "moc" }, GRAPH_COLORS.moc],
    [{ type: "project" }, GRAPH_COLORS.project],
  ] as const)("colours %o", (node, color) => {
    expect(nodeColor(node)).toBe(color);
  });
});
