// The vault store for React: `VaultProvider` owns one store per opened vault; `useVault` gives views its state,
// actions and derived values, redrawn whenever the store changes.

import { createContext, useContext, useEffect, useMemo, useState, useSyncExternalStore, type ReactNode } from "react";
import type { PreferenceStore, VaultHost } from "../io/vaultIO";
import { hostVaultIO } from "../io/hostVaultIO";
import type { NavEntry, VaultStoreState } from "./storeTypes";
import { createVaultStore, type VaultStore } from "./vaultStore";

export type VaultContextValue = VaultStoreState &
  VaultStore["actions"] & {
    outcomeLocked: boolean;
    canGoBack: boolean;
    canGoForward: boolean;
    navPrevEntry: NavEntry | null;
  };

export const VaultContext = createContext<VaultContextValue | null>(null);

/** The store itself, for the stores built on it (sync); views use `useVault`. */
export const VaultStoreContext = createContext<VaultStore | null>(null);

/** The web view's local storage, or null when it cannot be reached. */
function browserPreferences(): PreferenceStore | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

export interface VaultProviderProps {
  children?: ReactNode;
  vaultPath: string;
  /** The host's file service and events (the real host by default). */
  host?: VaultHost;
  /** A store made elsewhere (tests); by default one is made for `vaultPath`. */
  store?: VaultStore;
  /** Makes the vault's start view ready while the vault opens (its code fetched), so it is drawn with the vault. */
  prepareView?: (view: string) => Promise<unknown>;
}

export function VaultProvider({ children, vaultPath, host, store: given, prepareView }: VaultProviderProps) {
  const [store] = useState<VaultStore>(
    () => given ?? createVaultStore({ vaultPath, host: host ?? hostVaultIO, preferences: browserPreferences(), prepareView }),
  );
  useEffect(() => {
    store.start();
    return () => store.stop();
  }, [store]);
  const state = useSyncExternalStore(store.subscribe, store.getState, store.getState);
  const value = useMemo<VaultContextValue>(
    () => ({
      ...state,
      ...store.actions,
      outcomeLocked: state.vault.today.outcomeLocked === true,
      canGoBack: state.backStack.length > 0,
      canGoForward: state.forwardStack.length > 0,
      navPrevEntry: state.backStack.length > 0 ? state.backStack[state.backStack.length - 1] : null,
    }),
    [state, store],
  );
  return (
    <VaultStoreContext.Provider value={store}>
      <VaultContext.Provider value={value}>{children}</VaultContext.Provider>
    </VaultStoreContext.Provider>
  );
}

export function useVault(): VaultContextValue {
  const value = useContext(VaultContext);
  if (!value) throw new Error("useVault must be used within VaultProvider");
  return value;
}
