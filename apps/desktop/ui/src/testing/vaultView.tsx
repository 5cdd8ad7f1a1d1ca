// Mounts a view inside a vault store over an in-memory vault, with a fake host whose OK/Cancel boxes answer from a
// queue (tests may handle more commands on `host`, e.g. pickers and opening paths); helpers drive inputs and
// rich-text fields the way the user does.

import type { Editor } from "@tiptap/core";
import type { ReactNode } from "react";
import { afterEach, beforeEach, vi } from "vitest";
import { FakeHost } from "../bridge/testing/fakeHost";
import { formatArea, formatProject } from "../vault/formats";
import type { Area, Project } from "../vault/formats/types";
import type { ActiveNote } from "../vault/store/storeTypes";
import type { VaultStore } from "../vault/store/vaultStore";
import { VaultProvider } from "../vault/store/VaultProvider";
import { MemoryVault } from "../vault/testing/memoryVault";
import { flush, openStore } from "../vault/testing/storeHarness";
import { type Rendered, render, settle } from "./render";

export interface MountedView {
  view: Rendered;
  store: VaultStore;
  vault: MemoryVault;
  host: FakeHost;
  /** Answers of the next OK/Cancel boxes, in order (Cancel when empty). */
  answers: boolean[];
  /** The texts of the boxes shown so far. */
  boxes(): { message: string; title?: string; kind?: string; buttons?: string }[];
  /** Runs a change, then lets the store's writes and React settle. */
  change(fn?: () => void): Promise<void>;
  /** Navigates the store to a view with an item of the vault. */
  open(view: string, note: { id: string }): Promise<void>;
  /** Unmounts the view and stops the store; safe to call twice. */
  unmount(): void;
}

const mountedViews = new Set<MountedView>();

/** Writes projects and areas into the in-memory vault as their files. */
export function putItems(vault: MemoryVault, items: { projects?: Project[]; areas?: Area[] }): void {
  for (const p of items.projects ?? []) vault.put(`projects/${p.id}.md`, formatProject(p));
  for (const a of items.areas ?? []) vault.put(`areas/${a.id}.md`, formatArea(a));
}

/** A view test mounts a whole store and its editors; on a busy machine that takes longer than the default allows. */
export const VIEW_TEST_TIMEOUT_MS = 20_000;

/**
 * Runs every test of the file on fake timers that start at `start` (the interface's clock reads them too), with the
 * view tests' time limit, and unmounts what a test mounted once it ends.
 */
export function useFakeClockPerTest(start: number): void {
  vi.setConfig({ testTimeout: VIEW_TEST_TIMEOUT_MS });
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "setInterval", "clearTimeout", "clearInterval", "Date"] });
    vi.setSystemTime(start);
  });
  afterEach(() => {
    for (const mounted of [...mountedViews]) mounted.unmount();
    vi.useRealTimers();
  });
}

export async function mountView(ui: ReactNode, setup: (vault: MemoryVault) => void = () => {}): Promise<MountedView> {
  const host = new FakeHost();
  const answers: boolean[] = [];
  host.handle("dialog.message", ({ buttons }) => (buttons === "ok_cancel" ? (answers.shift() ?? false) : true));
  host.handle("opener.open_url", () => null);
  const uninstall = host.install();
  const vault = new MemoryVault();
  setup(vault);
  const { store } = await openStore(vault);
  const view = await render(
    <VaultProvider vaultPath="/vault" store={store}>
      {ui}
    </VaultProvider>,
  );
  await settleAll();
  const change = async (fn: () => void = () => {}) => {
    await settle(fn);
    await flush();
    await settle();
  };
  let unmounted = false;
  const mounted: MountedView = {
    view,
    store,
    vault,
    host,
    answers,
    boxes: () => host.callsOf("dialog.message") as ReturnType<MountedView["boxes"]>,
    change,
    open: (to, note) => change(() => store.actions.navigate(to, note as ActiveNote)),
    unmount() {
      mountedViews.delete(mounted);
      if (unmounted) return;
      unmounted = true;
      view.unmount();
      store.stop();
      uninstall();
    },
  };
  mountedViews.add(mounted);
  return mounted;
}

/**
 * Lets React, the store's writes and pending promises settle. Under fake timers it also runs what is due now: a
 * rich-text field takes its first value in a zero-delay timer.
 */
export async function settleAll(): Promise<void> {
  await settle();
  if (vi.isFakeTimers()) await vi.advanceTimersByTimeAsync(0);
  await settle(() => void flush());
  await flush();
  await settle();
}

export function byText(root: ParentNode, selector: string, text: string): HTMLElement {
  const found = [...root.querySelectorAll<HTMLElement>(selector)].find((e) => e.textContent?.trim() === text);
  if (!found) throw new Error(`no ${selector} reading ${JSON.stringify(text)}`);
  return found;
}

export const button = (text: string, root: ParentNode = document.body) => byText(root, "button", text) as HTMLButtonElement;

export async function click(element: Element): Promise<void> {
  await settle(() => (element as HTMLElement).click());
  await settleAll();
}

/** Types into an input or text area as React sees it (the whole new value). */
export async function typeInto(element: Element, value: string): Promise<void> {
  const proto = element instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  await settle(() => {
    Object.getOwnPropertyDescriptor(proto, "value")!.set!.call(element, value);
    element.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

export async function blur(element: Element): Promise<void> {
  await settle(() => {
    element.dispatchEvent(new FocusEvent("blur", { bubbles: false }));
    element.dispatchEvent(new FocusEvent("focusout", { bubbles: true }));
  });
  await settleAll();
}

/** The rich-text fields below `root`, in document order. */
export function richFields(root: ParentNode): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(".ProseMirror")];
}

export function editorOf(field: HTMLElement): Editor {
  return (field as unknown as { editor: Editor }).editor;
}

/** Types text at the end of a rich-text field, as one change. */
export async function typeRich(field: HTMLElement, text: string): Promise<void> {
  await settle(() => {
    const editor = editorOf(field);
    editor.commands.insertContentAt(editor.state.doc.content.size - 1, text);
  });
}
