import { describe, expect, it } from "vitest";
import { MAX_SCALE, MIN_SCALE, tooltipPosition, zoomed } from "./viewport";

describe("graph viewport", () => {
  it.each([
    [1, -100, 1.1],
    [1, 100, 0.9],
    [3.9, -1, MAX_SCALE],
    [0.21, 1, MIN_SCALE],
    [MAX_SCALE, -1, MAX_SCALE],
    [MIN_SCALE, 1, MIN_SCALE],
    [2, 0, 2],
  ])("scale %d with wheel %d becomes %d", (scale, delta, expected) => {
    expect(zoomed(scale, delta)).toBeCloseTo(expected, 10);
  });

  it("keeps zooming within [0.2, 4] however often the wheel turns", () => {
    let scale = 1;
    for (let i = 0; i < 100; i++) scale = zoomed(scale, -1);
    expect(scale).toBe(MAX_SCALE);
    for (let i = 0; i < 100; i++) scale = zoomed(scale, 1);
    expect(scale).toBe(MIN_SCALE);
  });

  it.each([
    ["below the node, offset and scale applied", 100, 200, 10, { x: 10, y: 20, scale: 2 }, 1000, 0, { left: 222, top: 448 }],
    ["left keeps 200 from the right edge", 500, 200, 6, { x: 0, y: 0, scale: 1 }, 600, 0, { left: 400, top: 214 }],
    ["an area without a width counts 600", 900, 300, 6, { x: 0, y: 0, scale: 1 }, 0, 0, { left: 400, top: 314 }],
    ["near the bottom it stands above the label", 100, 580, 10, { x: 0, y: 0, scale: 1 }, 800, 600, { left: 112, top: 490 }],
    ["never above the area", 100, 20, 10, { x: 0, y: 0, scale: 1 }, 800, 60, { left: 112, top: 0 }],
  ])("tooltip: %s", (_name, x, y, radius, view, width, height, expected) => {
    expect(tooltipPosition(x, y, view, width, radius, height)).toEqual(expected);
  });

  it("the tooltip never covers the hovered node or its label", () => {
    for (const scale of [0.5, 1, 2.5]) {
      for (const radius of [9, 13, 40]) {
        const y = 300;
        const { top } = tooltipPosition(200, y, { x: 0, y: 0, scale }, 1000, radius, 0);
        const nodeBottom = (y + radius) * scale;
        expect(top).toBeGreaterThan(nodeBottom);
        const above = tooltipPosition(200, y, { x: 0, y: 0, scale }, 1000, radius, (y + radius) * scale + 20);
        const labelTop = (y - radius - 5 - 11) * scale;
        expect(above.top + 56).toBeLessThanOrEqual(labelTop);
      }
    }
  });
});
