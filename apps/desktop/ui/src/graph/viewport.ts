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
/** Room the tooltip takes below a node before it would leave the area. */
const TOOLTIP_HEIGHT = 56;
/** Gap between the tooltip and what it must not cover. */
const TOOLTIP_GAP = 8;
/** The hovered label's font size and its distance above the circle (layout units). */
const LABEL_SIZE = 11;
const LABEL_LIFT = 5;

/**
 * The tooltip's left and top in the drawing area for a node at (x, y) of the layout drawn with `radius`. It stands
 * below the node, clear of the label above it; when that would leave the area, above the label instead.
 */
export function tooltipPosition(
  x: number,
  y: number,
  view: Viewport,
  areaWidth: number,
  radius = 0,
  areaHeight = 0,
): { left: number; top: number } {
  const width = areaWidth > 0 ? areaWidth : TOOLTIP_FALLBACK_WIDTH;
  const centreY = y * view.scale + view.y;
  const below = centreY + radius * view.scale + TOOLTIP_GAP;
  const labelTop = centreY - (radius + LABEL_LIFT + LABEL_SIZE) * view.scale;
  const fitsBelow = areaHeight <= 0 || below + TOOLTIP_HEIGHT <= areaHeight;
  return {
    left: Math.max(0, Math.min(x * view.scale + view.x + 12, width - 200)),
    top: fitsBelow ? below : Math.max(0, labelTop - TOOLTIP_GAP - TOOLTIP_HEIGHT),
  };
}
