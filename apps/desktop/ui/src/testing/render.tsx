// A small renderer for component tests: mounts into a fresh element and flushes React's work inside act().

import { act, type ReactNode } from "react";
import { vi } from "vitest";
import { type Root, createRoot } from "react-dom/client";
import { flush } from "../vault/testing/storeHarness";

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

/**
 * Lets React, a store's writes and every pending promise settle (the in-memory vault settles on microtasks only).
 * Under fake timers it also runs what is due now: a rich-text field takes its first value in a zero-delay timer.
 */
export async function settleAll(): Promise<void> {
  await settle();
  if (vi.isFakeTimers()) await vi.advanceTimersByTimeAsync(0);
  await settle(() => void flush());
  await flush();
  await settle();
}

