// Where the local graph puts its nodes: the note at the centre of a 200 by 160 box, the nodes on an ellipse around
// it, the first at the top and the rest clockwise.

export const GRAPH_WIDTH = 200;
export const GRAPH_HEIGHT = 160;
export const CENTRE = { x: 100, y: 80 } as const;

export interface GraphRadii {
  rx: number;
  ry: number;
}

export const EDITOR_RADII: GraphRadii = { rx: 55, ry: 52 };
export const PANEL_RADII: GraphRadii = { rx: 52, ry: 52 };

/** Node i of n at angle i / n × 2π − π/2. */
export function nodePositions(count: number, { rx, ry }: GraphRadii): { x: number; y: number }[] {
  const n = Math.max(count, 1);
  return Array.from({ length: count }, (_, i) => {
    const angle = (i / n) * 2 * Math.PI - Math.PI / 2;
    return { x: CENTRE.x + rx * Math.cos(angle), y: CENTRE.y + ry * Math.sin(angle) };
  });
}
