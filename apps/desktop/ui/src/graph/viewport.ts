// Pan and zoom of the graph drawing (one transform: translate, then scale) and where the hover tooltip stands.

export interface Viewport {
  x: number;
  y: number;
  scale: number;
}

export const INITIAL_VIEWPORT: Viewport = { x: 0, y: 0, scale: 1 };
export const MIN_SCALE = 0.2;
export const MAX_SCALE = 4;

/** Wheel up zooms in by 1.1, wheel down out by 0.9, kept within [0.2, 4]; a sideways wheel changes nothing. */
export function zoomed(scale: number, wheelDeltaY: number): number {
  if (wheelDeltaY === 0 || !Number.isFinite(wheelDeltaY)) return scale;
  const next = scale * (wheelDeltaY < 0 ? 1.1 : 0.9);
  return Math.min(MAX_SCALE, Math.max(MIN_SCALE, next));
}

/** The width the tooltip's left edge keeps 200 from; 600 when the area has none. */
const TOOLTIP_FALLBACK_WIDTH = 600;

/** The tooltip's left and top in the drawing area for a node at (x, y) of the layout. */
export function tooltipPosition(x: number, y: number, view: Viewport, areaWidth: number): { left: number; top: number } {
  const width = areaWidth > 0 ? areaWidth : TOOLTIP_FALLBACK_WIDTH;
  return {
    left: Math.min(x * view.scale + view.x + 12, width - 200),
    top: Math.max(10, y * view.scale + view.y - 50),
  };
}
