import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { connection, idea, insight, project } from "../shell/testing";
import { type Rendered, settle } from "../testing/render";
import { formatConnection, formatIdea, formatInsight, formatProject } from "../vault/formats";
import { mountView } from "../testing/vaultView";
import { GraphView } from "./GraphView";

let view: Rendered | null = null;
// Animation frames run when the test says so, not at the display's pace.
let frames = new Map<number, FrameRequestCallback>();
let nextFrame = 0;

beforeEach(() => {
  frames = new Map();
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => {
    frames.set(++nextFrame, callback);
    return nextFrame;
  });
  vi.stubGlobal("cancelAnimationFrame", (id: number) => frames.delete(id));
});

afterEach(() => {
  vi.unstubAllGlobals();
});

async function showGraph() {
  const onOpenNote = vi.fn();
  const mounted = await mountView(<GraphView onOpenNote={onOpenNote} />, (vault) => {
    vault.put("insights/i1.md", formatInsight(insight("i1", { title: "Raw thought", status: "raw", links: [{ id: "i2", reason: "r", direction: "lateral" }] })));
    vault.put("insights/i2.md", formatInsight(insight("i2", { title: "A".repeat(40) })));
    vault.put("connections/c1.md", formatConnection(connection("c1", { sources: ["i1", "i2"] })));
    vault.put("ideas/d1.md", formatIdea(idea("d1")));
    vault.put("projects/p1.md", formatProject(project("p1", "active")));
  });
  view = mounted.view;
  return { onOpenNote, store: mounted.store, vault: mounted.vault };
}

const q = (selector: string) => view!.container.querySelector(selector);
const nodeEl = (id: string) => q(`[data-node-id="${id}"]`) as SVGGElement;

async function layoutDone() {
  for (let i = 0; i < 100; i++) {
    if (q("svg")?.getAttribute("data-layout") === "done") return;
    await act(async () => {
      const due = [...frames.values()];
      frames.clear();
      for (const callback of due) callback(0);
    });
  }
  throw new Error("layout never came to rest");
}

describe("GraphView", () => {
  it("draws every node at a finite position with the counts, legend and labels of well-linked nodes", async () => {
    await showGraph();
    await layoutDone();
    expect(q(".graph-header .view-title")?.textContent).toBe("Knowledge Graph");
    expect(q("[data-testid=graph-counts]")?.textContent).toBe("5 nodes · 3 edges");
    expect(q(".graph-cap")).toBeNull();
    expect([...view!.container.querySelectorAll(".graph-legend-entry")].map((e) => e.textContent)).toEqual([
      "#raw",
      "#linked",
      "#used",
      "Connection",
      "Idea",
      "MoC",
      "Project",
    ]);
    const nodes = [...view!.container.querySelectorAll(".graph-node")];
    expect(nodes.map((n) => n.getAttribute("data-node-type"))).toEqual(["insight", "insight", "connection", "idea", "project"]);
    for (const node of nodes) {
      const circle = node.querySelector("circle")!;
      expect(Number.isFinite(Number(circle.getAttribute("cx"))) && Number.isFinite(Number(circle.getAttribute("cy")))).toBe(true);
    }
    expect(view!.container.querySelectorAll(".graph-edge")).toHaveLength(3);
    // Only the connection (two sources: radius 10) is labelled without hovering.
    expect([...view!.container.querySelectorAll(".graph-node-label")].map((t) => t.textContent)).toEqual(["Connection c1"]);
  });

  it("hovering shows the label, the tooltip and a larger node; a click hands the node to the shell", async () => {
    const { onOpenNote } = await showGraph();
    await layoutDone();
    const node = nodeEl("i2");
    const before = Number(node.querySelector("circle")!.getAttribute("r"));
    await settle(() => node.dispatchEvent(new MouseEvent("mouseover", { bubbles: true, relatedTarget: null })));
    expect(Number(node.querySelector("circle")!.getAttribute("r"))).toBe(before + 3);
    expect(node.querySelector("text")?.textContent).toBe(`${"A".repeat(30)}…`);
    expect(node.querySelector("text")?.getAttribute("font-size")).toBe("11");
    expect(q("[data-testid=graph-tooltip]")?.textContent).toBe(`${"A".repeat(40)}insight`);

    await settle(() => nodeEl("c1").dispatchEvent(new MouseEvent("click", { bubbles: true })));
    expect(onOpenNote).toHaveBeenCalledWith({ id: "c1", label: "Connection c1", type: "connection", links: 2 });
  });

  it("zooms with the wheel within its bounds, pans from the background and resets", async () => {
    await showGraph();
    const svg = q("svg")!;
    const transform = () => q("svg > g")!.getAttribute("transform");
    await settle(() => svg.dispatchEvent(new WheelEvent("wheel", { deltaY: -100, cancelable: true })));
    expect(transform()).toBe("translate(0 0) scale(1.1)");
    for (let i = 0; i < 60; i++) await settle(() => svg.dispatchEvent(new WheelEvent("wheel", { deltaY: 100, cancelable: true })));
    expect(transform()).toBe("translate(0 0) scale(0.2)");

    await settle(() => svg.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, clientX: 10, clientY: 10 })));
    await settle(() => svg.dispatchEvent(new MouseEvent("mousemove", { bubbles: true, clientX: 40, clientY: 25 })));
    await settle(() => svg.dispatchEvent(new MouseEvent("mouseup", { bubbles: true })));
    await settle(() => svg.dispatchEvent(new MouseEvent("mousemove", { bubbles: true, clientX: 90, clientY: 90 })));
    expect(transform()).toBe("translate(30 15) scale(0.2)");

    // A press on a node does not pan.
    await settle(() => nodeEl("i1").dispatchEvent(new MouseEvent("mousedown", { bubbles: true, clientX: 0, clientY: 0 })));
    await settle(() => svg.dispatchEvent(new MouseEvent("mousemove", { bubbles: true, clientX: 50, clientY: 50 })));
    expect(transform()).toBe("translate(30 15) scale(0.2)");

    await settle(() => (q(".graph-reset") as HTMLButtonElement).click());
    expect(transform()).toBe("translate(0 0) scale(1)");
  });

  it("keeps its layout across a reload that changed none of its nodes, and lays out again after one that did", async () => {
    const { store, vault } = await showGraph();
    await layoutDone();
    const positions = () => [...view!.container.querySelectorAll(".graph-node circle")].map((c) => `${c.getAttribute("cx")},${c.getAttribute("cy")}`);
    const before = positions();
    await act(() => store.reload());
    expect(frames.size).toBe(0);
    expect(positions()).toEqual(before);

    vault.put("insights/i2.md", formatInsight(insight("i2", { title: "Renamed" })));
    await act(() => store.reload());
    expect(q("svg")?.getAttribute("data-layout")).toBe("running");
    await layoutDone();
  });

  it("shows an empty drawing and zero counts for a vault without nodes", async () => {
    ({ view } = await mountView(<GraphView onOpenNote={() => {}} />));
    expect(q("[data-testid=graph-counts]")?.textContent).toBe("0 nodes · 0 edges");
    expect(q(".graph-node")).toBeNull();
    expect(q("svg")?.getAttribute("data-layout")).toBe("done");
    // It says what it will show.
    expect(q("[data-testid=graph-empty]")?.textContent).toContain("Nothing to draw yet");
    expect(q("[data-testid=graph-empty]")?.textContent).toContain("becomes a dot here");
  });
});
