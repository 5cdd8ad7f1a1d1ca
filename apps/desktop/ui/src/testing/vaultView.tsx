// Mounts a view inside a vault store over an in-memory vault and a sync store over that, with a fake host whose
// OK/Cancel boxes answer from a queue (tests may handle more commands on `host`, e.g. pickers and opening paths, and
// emit its sync events). Whatever a test mounted is unmounted, and its stores stopped, once the test ends.

import type { ReactNode } from "react";
import { afterEach } from "vitest";
import { FakeHost } from "../bridge/testing/fakeHost";
import { SyncProvider, syncedVault } from "../sync/SyncProvider";
import { type SyncStore, createSyncStore } from "../sync/syncStore";
import { formatArea, formatProject } from "../vault/formats";
import type { Area, Project } from "../vault/formats/types";
import type { ActiveNote } from "../vault/store/storeTypes";
import type { VaultStore, VaultStoreOptions } from "../vault/store/vaultStore";
import { VaultProvider } from "../vault/store/VaultProvider";
import { MemoryVault } from "../vault/testing/memoryVault";
import { flush, makeStore, openStore } from "../vault/testing/storeHarness";
import { type Rendered, render, settle, settleAll } from "./render";

export interface MountedView {
  view: Rendered;
  store: VaultStore;
  /** The sync store over `store`. */
  sync: SyncStore;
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

export interface MountOptions {
  /** The vault folder the provider hands the view (the store's own stays "/vault"). */
  vaultPath?: string;
  /**
   * False: the view mounts over a store that has not opened the vault yet (nor made its folders), and sees the first
   * load as the app's start does.
   */
  loaded?: boolean;
  /** Options of the store made for the view (the app's own, such as `prepareView`). */
  storeOptions?: Partial<VaultStoreOptions>;
}

// jsdom does no layout: ranges get empty rectangles, as a rich-text field's scrolling after a focus asks for them.
const rangeProto = Range.prototype as unknown as Record<string, unknown>;
rangeProto.getClientRects ??= () => [];
rangeProto.getBoundingClientRect ??= () => ({ top: 0, left: 0, right: 0, bottom: 0, width: 0, height: 0, x: 0, y: 0 });

const mountedViews = new Set<MountedView>();

afterEach(() => {
  // The last mounted goes first, so each fake host hands back the one it replaced.
  for (const mounted of [...mountedViews].reverse()) mounted.unmount();
});

/** Writes projects and areas into the in-memory vault as their files. */
export function putItems(vault: MemoryVault, items: { projects?: Project[]; areas?: Area[] }): void {
  for (const p of items.projects ?? []) vault.put(`projects/${p.id}.md`, formatProject(p));
  for (const a of items.areas ?? []) vault.put(`areas/${a.id}.md`, formatArea(a));
}

/**
 * Mounts `ui` over a store on a new in-memory vault. `setup` writes the vault's files first, and may prepare the host
 * (commands, or files a page reads through the host itself).
 */
export async function mountView(
  ui: ReactNode,
  setup: (vault: MemoryVault, host: FakeHost) => void = () => {},
  { vaultPath = "/vault", loaded = true, storeOptions = {} }: MountOptions = {},
): Promise<MountedView> {
  const host = new FakeHost();
  const answers: boolean[] = [];
  host.handle("dialog.message", ({ buttons }) => (buttons === "ok_cancel" ? (answers.shift() ?? false) : true));
  host.handle("opener.open_url", () => null);
  const uninstall = host.install();
  const vault = new MemoryVault();
  setup(vault, host);
  const { store } = loaded ? await openStore(vault, storeOptions) : makeStore(vault, storeOptions);
  const sync = createSyncStore({ vaultPath: "/vault", vault: syncedVault(store) });
  const view = await render(
    <VaultProvider vaultPath={vaultPath} store={store}>
      <SyncProvider vaultPath={vaultPath} store={sync}>
        {ui}
      </SyncProvider>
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
    sync,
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
      sync.stop();
      store.stop();
      uninstall();
    },
  };
  mountedViews.add(mounted);
  return mounted;
}
