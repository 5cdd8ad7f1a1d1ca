// The floating capture window's root: the bubble, or the card it opens into. The window takes the size of what it
// shows and keeps its top-left corner, so the card opens to the right of and below the bubble.

import { useEffect, useState } from "react";
import { listen, setWindowSize } from "../bridge/windowBridge";
import { Bubble } from "./Bubble";
import { CaptureCard } from "./CaptureCard";
import { BUBBLE_SIZE, CARD_SIZE } from "./captureTheme";
import { SHORTCUT_TOGGLE_EVENT } from "./floatCapture";
import "./floating.css";

type FloatingState = "bubble" | "expanded";

export function FloatingCaptureApp() {
  const [state, setState] = useState<FloatingState>("bubble");

  useEffect(() => {
    const size = state === "expanded" ? CARD_SIZE : BUBBLE_SIZE;
    setWindowSize(size.width, size.height).catch(() => undefined);
  }, [state]);

  useEffect(() => {
    try {
      return listen(SHORTCUT_TOGGLE_EVENT, () => setState((s) => (s === "bubble" ? "expanded" : "bubble")));
    } catch {
      return undefined;
    }
  }, []);

  return (
    <div className="velmora-floating" data-testid="floating-root" data-state={state}>
      {state === "bubble" ? <Bubble onExpand={() => setState("expanded")} /> : <CaptureCard onCollapse={() => setState("bubble")} />}
    </div>
  );
}
