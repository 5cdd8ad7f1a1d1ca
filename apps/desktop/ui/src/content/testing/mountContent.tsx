// Mounts a content view over an in-memory vault with a started store, and drives its fields as a user would.

import type { ReactNode } from "react";
import { type Rendered, render, settle } from "../../testing/render";
import { MemoryVault } from "../../vault/testing/memoryVault";
import { flush, openStore } from "../../vault/testing/storeHarness";
import type { VaultStore } from "../../vault/store/vaultStore";
import { VaultProvider } from "../../vault/store/VaultProvider";

// jsdom does no layout: ranges get empty rectangles, as the rich-text field's scrolling after a focus asks for them.
const rangeProto = Range.prototype as unknown as Record<string, unknown>;
rangeProto.getClientRects ??= () => [];
rangeProto.getBoundingClientRect ??= () => ({ top: 0, left: 0, right: 0, bottom: 0, width: 0, height: 0, x: 0, y: 0 });

export interface MountedContent {
  vault: MemoryVault;
  store: VaultStore;
  view: Rendered;
  /** The first element matching `selector` (fails when there is none). */
  q<T extends Element = HTMLElement>(selector: string): T;
  /** The button whose trimmed text or aria-label is `text`, inside `within` when given. */
  button(text: string, within?: Element): HTMLButtonElement;
  /** Runs a change and lets React, the store and its writes settle. */
  act(change?: () => void): Promise<void>;
}

export async function mountContent(ui: ReactNode, setup: (vault: MemoryVault) => void = () => {}): Promise<MountedContent> {
  const memory = new MemoryVault();
  setup(memory);
  const { store } = await openStore(memory);
  const view = await render(
    <VaultProvider vaultPath="/vault" store={store}>
      {ui}
    </VaultProvider>,
  );
  const act = async (change: () => void = () => {}) => {
    await settle(change);
    await flush();
    await settle();
  };
  await act();
  return {
    vault: memory,
    store,
    view,
    act,
    q<T extends Element = HTMLElement>(selector: string): T {
      const found = view.container.querySelector(selector);
      if (!found) throw new Error(`nothing matches ${selector}`);
      return found as T;
    },
    button(text: string, within: Element = view.container) {
      const found = [...within.querySelectorAll("button")].find((b) => b.textContent?.trim() === text || b.getAttribute("aria-label") === text);
      if (!found) throw new Error(`no button ${text}`);
      return found;
    },
  };
}

/** Sets an input's value as typing does, so React sees the change. */
export function typeInto(field: HTMLInputElement | HTMLSelectElement, value: string): void {
  const proto = field instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, "value")!.set!.call(field, value);
  field.dispatchEvent(new Event(field instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
}

/** Focuses the field and leaves it again. */
export function leave(field: HTMLElement): void {
  field.focus();
  field.blur();
}

/** A content entry file as the vault holds it. */
export function calendarFile(id: string, front: Record<string, string>, hook: string): [string, string] {
  const lines = Object.entries({ id, ...front }).map(([k, v]) => `${k}: ${v}`);
  return [`.velmora/content/calendar/${id}.md`, `---\n${lines.join("\n")}\nlinkedNotes: []\n---\n\n${hook}\n`];
}
