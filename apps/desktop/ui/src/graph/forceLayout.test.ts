import { describe, expect, it } from "vitest";
import {
  COINCIDENT_OFFSET,
  EDGE_MARGIN,
  MAX_STEPS,
  START_RADIUS,
  coolingFactor,
  edgeIndexPairs,
  layoutContinues,
  settleLayout,
  startLayout,
  stepLayout,
} from "./forceLayout";

type Pairs = [number, number][];

function chain(n: number): Pairs {
  return Array.from({ length: Math.max(0, n - 1) }, (_, i) => [i, i + 1] as [number, number]);
}

function expectInside(x: readonly number[], y: readonly number[], width: number, height: number) {
  const lowX = Math.min(EDGE_MARGIN, width / 2);
  const lowY = Math.min(EDGE_MARGIN, height / 2);
  for (let i = 0; i < x.length; i++) {
    expect(Number.isFinite(x[i]) && Number.isFinite(y[i]), `node ${i} at ${x[i]}, ${y[i]}`).toBe(true);
    expect(x[i]).toBeGreaterThanOrEqual(lowX);
    expect(x[i]).toBeLessThanOrEqual(width - lowX);
    expect(y[i]).toBeGreaterThanOrEqual(lowY);
    expect(y[i]).toBeLessThanOrEqual(height - lowY);
  }
}

describe("force layout", () => {
  it("starts on a circle of radius 180 around the centre, at rest", () => {
    const layout = startLayout(4, 1000, 500);
    expect(layout.x.map(Math.round)).toEqual([680, 500, 320, 500]);
    expect(layout.y.map(Math.round)).toEqual([250, 430, 250, 70]);
    expect(layout.vx).toEqual([0, 0, 0, 0]);
    expect(layout.vy).toEqual([0, 0, 0, 0]);
  });

  it.each([
    ["no nodes", 0, [] as Pairs, 800, 600],
    ["one node", 1, [] as Pairs, 800, 600],
    ["two linked nodes", 2, [[0, 1]] as Pairs, 800, 600],
    ["a node linked to itself and a doubled edge", 3, [[0, 0], [0, 1], [0, 1]] as Pairs, 800, 600],
    ["150 nodes in a chain", 150, chain(150), 800, 600],
    ["150 nodes in a small area", 150, chain(150), 120, 90],
    ["an area narrower than its margins", 5, chain(5), 30, 10],
    ["an area without a size", 6, chain(6), 0, 0],
  ])("%s: runs to the end with every position finite and inside the area", (_name, count, edges, width, height) => {
    const layout = settleLayout(count, edges, width, height);
    expect(layout.step).toBeGreaterThanOrEqual(1);
    expect(layout.step).toBeLessThanOrEqual(MAX_STEPS);
    expect(layout.x).toHaveLength(count);
    expectInside(layout.x, layout.y, layout.width, layout.height);
  });

  it("uses 800 by 600 when the area has no size", () => {
    expect(startLayout(1, 0, 0)).toMatchObject({ width: 800, height: 600, x: [400 + START_RADIUS], y: [300] });
    expect(startLayout(1, Number.NaN, -5)).toMatchObject({ width: 800, height: 600 });
  });

  it("draws a single node from the start circle toward the centre", () => {
    const layout = startLayout(1, 800, 600);
    let previous = layout.x[0] - 400;
    for (let k = 0; k < 10; k++) {
      stepLayout(layout, []);
      const distance = layout.x[0] - 400;
      expect(distance).toBeLessThan(previous);
      previous = distance;
    }
    expect(layout.y[0]).toBe(300);
  });

  it("sets apart nodes at the very same point by a fixed offset chosen from their order, the same on every run", () => {
    const run = () => {
      const layout = startLayout(3, 800, 600);
      layout.x = [400, 400, 400];
      layout.y = [300, 300, 300];
      const fastest = stepLayout(layout, []);
      return { layout, fastest };
    };
    const first = run();
    expect(Number.isFinite(first.fastest)).toBe(true);
    expectInside(first.layout.x, first.layout.y, 800, 600);
    const points = first.layout.x.map((x, i) => `${x},${first.layout.y[i]}`);
    expect(new Set(points).size).toBe(3);
    expect(run().layout).toEqual(first.layout);

    // Two nodes on one point a step apart push each other as hard as two nodes one offset apart.
    const pair = startLayout(2, 800, 600);
    pair.x = [400, 400];
    pair.y = [300, 300];
    stepLayout(pair, []);
    const d = Math.hypot(pair.x[0] - pair.x[1], pair.y[0] - pair.y[1]);
    expect(d).toBeGreaterThan(COINCIDENT_OFFSET);
  });

  it("keeps nodes thrown far outside inside the area, and parts two nodes resting in one corner", () => {
    const thrown = startLayout(2, 800, 600);
    thrown.x = [-1e6, 1e6];
    thrown.y = [-1e6, 1e9];
    stepLayout(thrown, []);
    expectInside(thrown.x, thrown.y, 800, 600);

    const corner = startLayout(2, 800, 600);
    corner.x = [EDGE_MARGIN, EDGE_MARGIN];
    corner.y = [EDGE_MARGIN, EDGE_MARGIN];
    stepLayout(corner, []);
    expectInside(corner.x, corner.y, 800, 600);
    expect(corner.x[0] !== corner.x[1] || corner.y[0] !== corner.y[1]).toBe(true);
  });

  it("cools down and stops after 80 steps or once nothing moves faster than 0.1", () => {
    expect(coolingFactor(1)).toBeCloseTo(0.3 * Math.exp(-0.02), 10);
    expect(coolingFactor(1000)).toBe(0.01);
    expect(layoutContinues(79, 0.2)).toBe(true);
    expect(layoutContinues(80, 0.2)).toBe(false);
    expect(layoutContinues(10, 0.1)).toBe(false);
  });

  it("turns edges into index pairs of the first node of each id, dropping unknown ends", () => {
    expect(
      edgeIndexPairs(["a", "b", "a"], [
        { source: "a", target: "b" },
        { source: "b", target: "zz" },
      ]),
    ).toEqual([[0, 1]]);
  });
});
