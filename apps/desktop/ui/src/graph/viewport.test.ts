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
    ["offset and scale apply", 100, 200, { x: 10, y: 20, scale: 2 }, 1000, { left: 222, top: 370 }],
    ["left keeps 200 from the right edge", 500, 200, { x: 0, y: 0, scale: 1 }, 600, { left: 400, top: 150 }],
    ["top stays at least 10", 100, 20, { x: 0, y: 0, scale: 1 }, 800, { left: 112, top: 10 }],
    ["an area without a width counts 600", 900, 300, { x: 0, y: 0, scale: 1 }, 0, { left: 400, top: 250 }],
  ])("tooltip: %s", (_name, x, y, view, width, expected) => {
    expect(tooltipPosition(x, y, view, width)).toEqual(expected);
  });
});
