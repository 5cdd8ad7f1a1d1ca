// @vitest-environment node
import { describe, expect, it } from "vitest";
import { graphNodeTarget } from "./graphNodeTarget";
import { connection, idea, insight, project, vaultWith } from "./testing";

describe("a click on a graph node", () => {
  const vault = vaultWith({
    insights: [insight("i1")],
    connections: [connection("c1")],
    ideas: [idea("d1")],
    projects: [project("p1", "active")],
  });

  it.each([
    [{ id: "i1", type: "insight" }, "editor", "i1"],
    [{ id: "c1", type: "connection" }, "connection-editor", "c1"],
    [{ id: "p1", type: "project" }, "project", "p1"],
    [{ id: "r1", type: "reference" }, "reference", null],
  ])("%j opens %s", (node, view, id) => {
    const target = graphNodeTarget(node, vault);
    expect(target?.view).toBe(view);
    expect(target?.note?.id ?? null).toBe(id);
  });

  it.each([
    [{ id: "d1", type: "idea" }],
    [{ id: "m1", type: "moc" }],
    [{ id: "gone", type: "insight" }],
    [{ id: "i1" }],
  ])("%j opens nothing", (node) => {
    expect(graphNodeTarget(node, vault)).toBeNull();
  });
});
