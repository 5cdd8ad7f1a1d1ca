// A small renderer for component tests: mounts into a fresh element and flushes React's work inside act().

import { act, type ReactNode } from "react";
import { vi } from "vitest";
import { type Root, createRoot } from "react-dom/client";

(globalThis as unknown as { IS_REACT_ACT_ENVIRONMENT: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface Rendered {
  container: HTMLElement;
  rerender(ui: ReactNode): Promise<void>;
  unmount(): void;
}

export async function render(ui: ReactNode): Promise<Rendered> {
  const container = document.createElement("div");
  document.body.appendChild(container);
  let root: Root | null = null;
  await act(async () => {
    root = createRoot(container);
    root.render(ui);
  });
  return {
    container,
    async rerender(next) {
      await act(async () => root!.render(next));
    },
    unmount() {
      act(() => root!.unmount());
      container.remove();
    },
  };
}

/** Runs a change and lets React and pending promises settle. */
export async function settle(change: () => void = () => {}): Promise<void> {
  await act(async () => {
    change();
    await Promise.resolve();
  });
}

export function keyDown(target: EventTarget, key: string, init: KeyboardEventInit = {}): KeyboardEvent {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(event);
  return event;
}

/** Sets a text field's value as typing would, so React's change handler sees the new text. */
export function typeInto(field: HTMLInputElement | HTMLTextAreaElement, text: string): void {
  const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, "value")!.set!.call(field, text);
  field.dispatchEvent(new Event("input", { bubbles: true }));
}

/** The first button under `root` whose trimmed text or accessible label is `label`; throws when there is none. */
export function buttonIn(root: ParentNode, label: string): HTMLButtonElement {
  const found = [...root.querySelectorAll("button")].find(
    (b) => b.textContent?.trim() === label || b.getAttribute("aria-label") === label,
  );
  if (!found) throw new Error(`no button ${label}`);
  return found;
}

/** Sets a field's value as typing or picking does: the native setter, then "input" ("change" for a drop-down). */
export function setFieldValue(element: HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement, value: string): Promise<void> {
  Object.getOwnPropertyDescriptor(Object.getPrototypeOf(element), "value")!.set!.call(element, value);
  return settle(() => void element.dispatchEvent(new Event(element instanceof HTMLSelectElement ? "change" : "input", { bubbles: true })));
}

/**
 * Fake timers and a fake clock (from `start` when given), while promises run as usual. `advanceTime` moves them and
 * lets React settle; `vi.useRealTimers()` ends it.
 */
export function useFakeClock(start?: number): void {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
  if (start !== undefined) vi.setSystemTime(start);
}

export const advanceTime = (ms: number) => settle(() => void vi.advanceTimersByTime(ms));
