// Window, event, dialog, shortcut, URL and clipboard calls of the interface. Window calls act on the window named by
// `label` (the calling window when absent); the host checks each call against the calling window's grants, and a
// refused call rejects with the host's text.

import { invokeCommand, listenEvent } from "./channel";
import type { HostEventMap } from "./hostCommands";
import type { MessageKind } from "./platformCommands";

export type WindowLabel = "main" | "floating-capture";

export const listWindows = () => invokeCommand("window.list");
export const showWindow = (label?: WindowLabel) => invokeCommand("window.show", label ? { label } : {});
export const hideWindow = (label?: WindowLabel) => invokeCommand("window.hide", label ? { label } : {});
export const isWindowVisible = (label?: WindowLabel) => invokeCommand("window.is_visible", label ? { label } : {});
export const startDragging = () => invokeCommand("window.start_dragging");
export const closeWindow = () => invokeCommand("window.close");
export const minimizeWindow = () => invokeCommand("window.minimize");
export const toggleMaximizeWindow = () => invokeCommand("window.toggle_maximize");
/** Resizes the calling window to the given logical size; its top-left corner stays. */
export const setWindowSize = (width: number, height: number) => invokeCommand("window.set_size", { width, height });

/** Sends an event to every window, or to the window named `target`. */
export const emitEvent = (event: string, payload?: unknown, target?: WindowLabel) =>
  invokeCommand("event.emit", target ? { event, payload, target } : { event, payload });

export function listen<E extends keyof HostEventMap>(event: E, handler: (payload: HostEventMap[E]) => void) {
  return listenEvent(event, handler);
}

/** A native message box with one OK button; resolves when it closes. */
export async function messageBox(message: string, title?: string, kind: MessageKind = "info"): Promise<void> {
  await invokeCommand("dialog.message", { message, title, kind, buttons: "ok" });
}

/** A native OK/Cancel box; true only when the user chose OK. */
export const confirmBox = (message: string, title?: string, kind: MessageKind = "warning") =>
  invokeCommand("dialog.message", { message, title, kind, buttons: "ok_cancel" });

export interface ShortcutEvent {
  shortcut: string;
  state: "Pressed" | "Released";
}

/**
 * Registers a system-wide shortcut such as "CommandOrControl+Shift+C" and calls `handler` on each press. Rejects
 * with the host's text where the shortcut cannot be bound (for example under Wayland); the handler is then never
 * called. Returns the function that stops listening (the registration stays until `unregisterShortcut`).
 */
export async function registerShortcut(shortcut: string, handler: (event: ShortcutEvent) => void): Promise<() => void> {
  await invokeCommand("global_shortcut.register", { shortcut });
  return listenEvent("global-shortcut", (payload) => {
    if (payload.shortcut === shortcut) handler({ shortcut, state: payload.state });
  });
}

export const unregisterShortcut = (shortcut: string) => invokeCommand("global_shortcut.unregister", { shortcut });

/** Opens an http, https, mailto or tel address with the system; other addresses are refused by the host. */
export const openUrl = (url: string) => invokeCommand("opener.open_url", { url });

/** Puts text on the system clipboard through the web view. */
export async function writeClipboardText(text: string): Promise<void> {
  if (navigator.clipboard?.writeText) {
    await navigator.clipboard.writeText(text);
    return;
  }
  const area = document.createElement("textarea");
  area.value = text;
  area.style.position = "fixed";
  area.style.opacity = "0";
  document.body.appendChild(area);
  area.select();
  try {
    if (!document.execCommand("copy")) throw "Copy to the clipboard failed";
  } finally {
    area.remove();
  }
}
