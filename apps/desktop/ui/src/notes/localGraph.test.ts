// @vitest-environment node
import { describe, expect, it } from "vitest";
import { EDITOR_RADII, PANEL_RADII, nodePositions } from "./localGraph";

const rounded = (points: { x: number; y: number }[]) => points.map((p) => [Math.round(p.x * 100) / 100, Math.round(p.y * 100) / 100]);

describe("local graph positions", () => {
  it.each([
    [0, EDITOR_RADII, []],
    [1, EDITOR_RADII, [[100, 28]]],
    // top, right, bottom, left
    [4, EDITOR_RADII, [[100, 28], [155, 80], [100, 132], [45, 80]]],
    [4, PANEL_RADII, [[100, 28], [152, 80], [100, 132], [48, 80]]],
    [2, PANEL_RADII, [[100, 28], [100, 132]]],
  ] as const)("%i nodes", (count, radii, expected) => {
    expect(rounded(nodePositions(count, radii))).toEqual(expected);
  });
});
