import { useCallback, useRef, useState } from "react";
import { hideWindow, showWindow } from "../bridge/windowBridge";
import { readFloatCaptureEnabled, writeFloatCaptureEnabled } from "../prefs/localPrefs";
import { CAPTURE_WINDOW, bindCaptureShortcut, unbindCaptureShortcut } from "./floatCapture";

const ignore = () => undefined;

/** The capture switch of Settings: `enabled` from the stored switch, `toggle` turns it over (one toggle at a time). */
export function useFloatCapture() {
  const [enabled, setEnabled] = useState(readFloatCaptureEnabled);
  const running = useRef(false);
  const toggle = useCallback(async () => {
    if (running.current) return;
    running.current = true;
    try {
      if (enabled) {
        await hideWindow(CAPTURE_WINDOW).catch(ignore);
        await unbindCaptureShortcut();
        writeFloatCaptureEnabled(false);
        setEnabled(false);
      } else {
        await showWindow(CAPTURE_WINDOW).catch(ignore);
        await bindCaptureShortcut();
        writeFloatCaptureEnabled(true);
        setEnabled(true);
      }
    } finally {
      running.current = false;
    }
  }, [enabled]);
  return { enabled, toggle };
}
