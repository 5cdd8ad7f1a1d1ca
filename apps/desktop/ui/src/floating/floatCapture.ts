// The capture switch and the global shortcut, run by the main window: with the switch on, the floating capture
// window is shown and Ctrl/Cmd+Shift+C shows it and flips it between bubble and card. Every window and shortcut
// call may fail (no such window, a display server without global shortcuts): a failure is ignored and the next step
// still runs, so the switch and the bubble work even where the shortcut cannot.

import {
  type ShortcutEvent,
  emitEvent,
  isWindowVisible,
  listWindows,
  registerShortcut,
  showWindow,
  unregisterShortcut,
} from "../bridge/windowBridge";
import { readFloatCaptureEnabled } from "../prefs/localPrefs";

export const CAPTURE_SHORTCUT = "CommandOrControl+Shift+C";
export const CAPTURE_WINDOW = "floating-capture" as const;
/** Sent to every window when the shortcut is pressed; the floating window flips bubble and card. */
export const SHORTCUT_TOGGLE_EVENT = "shortcut-toggle";

const ignore = () => undefined;

/** The floating capture window's label when the window exists, else null. */
export async function getCaptureWindow(): Promise<typeof CAPTURE_WINDOW | null> {
  try {
    return (await listWindows()).includes(CAPTURE_WINDOW) ? CAPTURE_WINDOW : null;
  } catch {
    return null;
  }
}

export async function onCaptureShortcut(event: Pick<ShortcutEvent, "state">): Promise<void> {
  if (event.state !== "Pressed") return;
  const label = await getCaptureWindow();
  if (!label) return;
  const visible = await isWindowVisible(label).catch(() => true);
  if (!visible) await showWindow(label).catch(ignore);
  await emitEvent(SHORTCUT_TOGGLE_EVENT).catch(ignore);
}

// This page's one listener for the shortcut's presses. Binding again replaces the host's callback, so a page that
// registers after an earlier page of this window (a reload) gets the presses; within a page, a second registration
// replaces the first listener instead of adding one, or each press would flip the card twice.
let stopListening: (() => void) | null = null;

export async function bindCaptureShortcut(): Promise<void> {
  try {
    const stop = await registerShortcut(CAPTURE_SHORTCUT, (event) => void onCaptureShortcut(event));
    stopListening?.();
    stopListening = stop;
  } catch {
    // No global shortcut here: the switch and the bubble still work.
  }
}

export async function unbindCaptureShortcut(): Promise<void> {
  stopListening?.();
  stopListening = null;
  await unregisterShortcut(CAPTURE_SHORTCUT).catch(ignore);
}

/** Run once when the main window starts: restores the switch's on state (window shown, shortcut bound). */
export async function startFloatCapture(): Promise<void> {
  if (!readFloatCaptureEnabled()) return;
  await showWindow(CAPTURE_WINDOW).catch(ignore);
  await bindCaptureShortcut();
}
