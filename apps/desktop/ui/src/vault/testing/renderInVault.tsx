// Component tests of views: a view mounted inside a vault store, and a wait until React, the store's actions and
// the in-memory vault's writes have settled.

import type { ReactNode } from "react";
import { type Rendered, render, settle } from "../../testing/render";
import { VaultProvider } from "../store/VaultProvider";
import type { VaultStore } from "../store/vaultStore";
import { flush } from "./storeHarness";

export async function renderInVault(store: VaultStore, ui: ReactNode): Promise<Rendered> {
  const view = await render(
    <VaultProvider vaultPath="/vault" store={store}>
      {ui}
    </VaultProvider>,
  );
  await settleVault();
  return view;
}

export async function settleVault(): Promise<void> {
  await settle();
  await settle(() => void flush());
  await flush();
  await settle();
}
