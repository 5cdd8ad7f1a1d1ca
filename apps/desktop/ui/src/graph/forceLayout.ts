// The graph's force-directed layout: a small deterministic simulation (repulsion between nodes, springs along edges,
// gravity to the centre, cooling) stepped once per animation frame. Positions stay finite and inside the drawing
// area whatever the input: repulsion never divides by less than 1, and two nodes at the very same point are first
// set apart by a fixed offset chosen from their order, so nothing depends on chance.

export interface Layout {
  width: number;
  height: number;
  x: number[];
  y: number[];
  vx: number[];
  vy: number[];
  /** Steps run so far. */
  step: number;
}

export const DEFAULT_WIDTH = 800;
export const DEFAULT_HEIGHT = 600;
export const START_RADIUS = 180;
export const MAX_STEPS = 80;
/** Positions are shown every this many steps. */
export const SHOW_EVERY = 4;
/** The layout stops once no node moves faster than this (|vx| + |vy|). */
export const REST_SPEED = 0.1;
/** Nodes stay this far inside the drawing area's edges. */
export const EDGE_MARGIN = 20;

const REPULSION = 3000;
const REPULSION_RANGE_SQ = 300 * 300;
const SPRING_LENGTH = 100;
const SPRING_STRENGTH = 0.04;
const GRAVITY = 0.01;
const DAMPING = 0.85;
/** How far a node is moved off another that sits at exactly its point. */
export const COINCIDENT_OFFSET = 5;
const GOLDEN_ANGLE = Math.PI * (3 - Math.sqrt(5));

/** The drawing area's size; 800 by 600 when it has none (or an unusable one). */
export function drawingSize(width: number, height: number): { width: number; height: number } {
  const usable = (v: number) => Number.isFinite(v) && v > 0;
  return { width: usable(width) ? width : DEFAULT_WIDTH, height: usable(height) ? height : DEFAULT_HEIGHT };
}

/** Keeps a coordinate inside [margin, size − margin]; an area too small for the margins holds it at its middle. */
function clampTo(value: number, size: number): number {
  const low = EDGE_MARGIN;
  const high = size - EDGE_MARGIN;
  if (high < low) return size / 2;
  return Math.min(high, Math.max(low, value));
}

/** Node i of n on a circle of radius 180 around the centre, at angle i / n × 2π, at rest. */
export function startLayout(count: number, width: number, height: number): Layout {
  const size = drawingSize(width, height);
  const cx = size.width / 2;
  const cy = size.height / 2;
  const x: number[] = [];
  const y: number[] = [];
  for (let i = 0; i < count; i++) {
    const angle = (i / count) * 2 * Math.PI;
    x.push(cx + START_RADIUS * Math.cos(angle));
    y.push(cy + START_RADIUS * Math.sin(angle));
  }
  return { ...size, x, y, vx: new Array(count).fill(0), vy: new Array(count).fill(0), step: 0 };
}

export function coolingFactor(step: number): number {
  return Math.max(0.01, 0.3 * Math.exp(-0.02 * step));
}

/** Runs one step in place; answers the largest |vx| + |vy| of the step. Edges are pairs of node indices. */
export function stepLayout(layout: Layout, edges: readonly (readonly [number, number])[]): number {
  const { x, y, vx, vy, width, height } = layout;
  const n = x.length;
  layout.step += 1;
  const alpha = coolingFactor(layout.step);
  const fx = new Array<number>(n).fill(0);
  const fy = new Array<number>(n).fill(0);

  for (let i = 0; i < n; i++) {
    for (let j = i + 1; j < n; j++) {
      let dx = x[i] - x[j];
      let dy = y[i] - y[j];
      if (dx === 0 && dy === 0) {
        const angle = j * GOLDEN_ANGLE + i;
        x[j] -= COINCIDENT_OFFSET * Math.cos(angle);
        y[j] -= COINCIDENT_OFFSET * Math.sin(angle);
        dx = x[i] - x[j];
        dy = y[i] - y[j];
      }
      const d2 = dx * dx + dy * dy;
      if (d2 > REPULSION_RANGE_SQ) continue;
      const force = REPULSION / Math.max(d2, 1);
      const d = Math.max(1, Math.sqrt(d2));
      const px = (force * dx) / d;
      const py = (force * dy) / d;
      fx[i] += px;
      fy[i] += py;
      fx[j] -= px;
      fy[j] -= py;
    }
  }

  for (const [s, t] of edges) {
    if (s === t) continue;
    const dx = x[t] - x[s];
    const dy = y[t] - y[s];
    const length = Math.max(1, Math.sqrt(dx * dx + dy * dy));
    const pull = (length - SPRING_LENGTH) * SPRING_STRENGTH;
    const px = (pull * dx) / length;
    const py = (pull * dy) / length;
    fx[s] += px;
    fy[s] += py;
    fx[t] -= px;
    fy[t] -= py;
  }

  const cx = width / 2;
  const cy = height / 2;
  let fastest = 0;
  for (let i = 0; i < n; i++) {
    fx[i] += GRAVITY * (cx - x[i]);
    fy[i] += GRAVITY * (cy - y[i]);
    vx[i] = (vx[i] + fx[i] * alpha) * DAMPING;
    vy[i] = (vy[i] + fy[i] * alpha) * DAMPING;
    x[i] = clampTo(x[i] + vx[i], width);
    y[i] = clampTo(y[i] + vy[i], height);
    fastest = Math.max(fastest, Math.abs(vx[i]) + Math.abs(vy[i]));
  }
  return fastest;
}

/** Whether another step follows the one just run. */
export function layoutContinues(step: number, fastest: number): boolean {
  return step < MAX_STEPS && fastest > REST_SPEED;
}

/** Edges as index pairs into `ids` (the first node of an id); edges naming an absent id are dropped. */
export function edgeIndexPairs(ids: readonly string[], edges: readonly { source: string; target: string }[]): [number, number][] {
  const index = new Map<string, number>();
  ids.forEach((id, i) => {
    if (!index.has(id)) index.set(id, i);
  });
  const pairs: [number, number][] = [];
  for (const edge of edges) {
    const s = index.get(edge.source);
    const t = index.get(edge.target);
    if (s !== undefined && t !== undefined) pairs.push([s, t]);
  }
  return pairs;
}

/** Runs the whole layout at once, as the animation would; for tests and measurements. */
export function settleLayout(count: number, edges: readonly (readonly [number, number])[], width: number, height: number): Layout {
  const layout = startLayout(count, width, height);
  for (;;) {
    const fastest = stepLayout(layout, edges);
    if (!layoutContinues(layout.step, fastest)) return layout;
  }
}
