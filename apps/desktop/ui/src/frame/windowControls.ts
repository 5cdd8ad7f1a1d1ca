// The frameless main window's own controls. Window calls that the host refuses show nothing: a control that does
// nothing is the only sign of a missing grant.

import type { MouseEvent } from "react";
import { closeWindow, minimizeWindow, startDragging, toggleMaximizeWindow } from "../bridge/windowBridge";

export const WIN_CTRL_COLORS = { close: "#ff5f56", minimize: "#ffbd2e", maximize: "#28c840" } as const;

function ignore(call: () => Promise<unknown>): void {
  call().catch((e) => console.debug("window call refused:", e));
}

export const closeMainWindow = () => ignore(closeWindow);
export const minimizeMainWindow = () => ignore(minimizeWindow);
export const toggleMaximizeMainWindow = () => ignore(toggleMaximizeWindow);

/** Whether a press on a drag region should move the window: primary button, not on a control of its own. */
export function isDragPress(event: Pick<MouseEvent, "button" | "target" | "detail">): boolean {
  if (event.button !== 0 || event.detail > 1) return false;
  const target = event.target as Element | null;
  return !target?.closest?.("button, input, textarea, select, a, [data-no-drag]");
}

/** Handlers that make an element the window's drag region: drag to move, double click to maximise or restore. */
export const dragRegionHandlers = {
  onMouseDown(event: MouseEvent) {
    if (isDragPress(event)) ignore(startDragging);
  },
  onDoubleClick(event: MouseEvent) {
    const target = event.target as Element | null;
    if (target?.closest?.("button, input, textarea, select, a, [data-no-drag]")) return;
    toggleMaximizeMainWindow();
  },
};
