import { useRef } from "react";
import { startDragging } from "../bridge/windowBridge";
import { ACCENT, BG, DRAG_THRESHOLD_PX } from "./captureTheme";

/** The round button of the floating window: a click opens the card, a drag moves the window. */
export function Bubble({ onExpand }: { onExpand(): void }) {
  const press = useRef<{ x: number; y: number } | null>(null);
  const dragged = useRef(false);
  return (
    <button
      type="button"
      className="floating-bubble"
      aria-label="Capture"
      data-testid="capture-bubble"
      style={{ background: ACCENT }}
      onPointerDown={(e) => {
        e.preventDefault();
        press.current = { x: e.screenX, y: e.screenY };
        dragged.current = false;
      }}
      onPointerMove={(e) => {
        const start = press.current;
        if (!start || dragged.current) return;
        if (Math.abs(e.screenX - start.x) > DRAG_THRESHOLD_PX || Math.abs(e.screenY - start.y) > DRAG_THRESHOLD_PX) {
          dragged.current = true;
          press.current = null;
          startDragging().catch(() => undefined);
        }
      }}
      onPointerUp={() => {
        if (!dragged.current && press.current) onExpand();
        press.current = null;
        dragged.current = false;
      }}
    >
      <svg width="24" height="24" viewBox="0 0 24 24" fill="none" stroke={BG} strokeWidth="2.5" strokeLinecap="round" aria-hidden="true">
        <line x1="12" y1="5" x2="12" y2="19" />
        <line x1="5" y1="12" x2="19" y2="12" />
      </svg>
    </button>
  );
}
