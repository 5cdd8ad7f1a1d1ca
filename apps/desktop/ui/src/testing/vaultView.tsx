// Mounts a view over a started vault store on an in-memory vault, with the fake host installed for the commands a
// view calls itself (pickers, opening paths). For component tests of views.

import type { ReactNode } from "react";
import { FakeHost } from "../bridge/testing/fakeHost";
import { formatArea, formatProject } from "../vault/formats";
import type { Area, Project } from "../vault/formats/types";
import type { ActiveNote } from "../vault/store/storeTypes";
import { VaultProvider } from "../vault/store/VaultProvider";
import type { VaultStore } from "../vault/store/vaultStore";
import { MemoryVault } from "../vault/testing/memoryVault";
import { flush, openStore } from "../vault/testing/storeHarness";
import { type Rendered, render, settle } from "./render";

export interface MountedView {
  host: FakeHost;
  vault: MemoryVault;
  store: VaultStore;
  view: Rendered;
  /** Runs a change, lets the store's writes and React settle. */
  change(fn?: () => void): Promise<void>;
  /** Navigates the store to a view with an item of the vault. */
  open(view: string, note: { id: string }): Promise<void>;
  unmount(): void;
}

/** Writes projects and areas into the in-memory vault as their files. */
export function putItems(vault: MemoryVault, items: { projects?: Project[]; areas?: Area[] }): void {
  for (const p of items.projects ?? []) vault.put(`projects/${p.id}.md`, formatProject(p));
  for (const a of items.areas ?? []) vault.put(`areas/${a.id}.md`, formatArea(a));
}

export async function mountVaultView(ui: ReactNode, setup: (vault: MemoryVault) => void = () => {}): Promise<MountedView> {
  const host = new FakeHost();
  const uninstall = host.install();
  const vault = new MemoryVault();
  setup(vault);
  const { store } = await openStore(vault);
  const view = await render(
    <VaultProvider vaultPath="/vault" store={store}>
      {ui}
    </VaultProvider>,
  );
  const change = async (fn: () => void = () => {}) => {
    await settle(fn);
    await flush();
    await settle();
  };
  return {
    host,
    vault,
    store,
    view,
    change,
    open: (to, note) => change(() => store.actions.navigate(to, note as ActiveNote)),
    unmount() {
      view.unmount();
      store.stop();
      uninstall();
    },
  };
}
