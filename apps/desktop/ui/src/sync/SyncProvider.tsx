// The sync store for React: `SyncProvider` owns one store per opened vault, inside the vault store's provider;
// `useSync` gives views its state and actions, redrawn whenever the store changes.

import { createContext, useContext, useEffect, useMemo, useState, useSyncExternalStore, type ReactNode } from "react";
import { VaultStoreContext } from "../vault/store/VaultProvider";
import type { VaultStore } from "../vault/store/vaultStore";
import { type SyncActions, type SyncState, type SyncStore, type SyncedVault, createSyncStore } from "./syncStore";

export type SyncContextValue = SyncState & SyncActions;

const SyncContext = createContext<SyncContextValue | null>(null);

/** The vault store as the sync store sees it. */
export function syncedVault(store: VaultStore): SyncedVault {
  return {
    files: store.files,
    loaded: () => {
      const { loading, loadError } = store.getState();
      return !loading && loadError === null;
    },
    onLoaded: (listener) => store.onLoaded(listener),
    reload: () => store.reload(),
    navigate: (view) => store.navigate(view),
  };
}

export interface SyncProviderProps {
  children?: ReactNode;
  vaultPath: string;
  /** A store made elsewhere (tests); by default one is made over the surrounding vault store. */
  store?: SyncStore;
}

export function SyncProvider({ children, vaultPath, store: given }: SyncProviderProps) {
  const vault = useContext(VaultStoreContext);
  const [store] = useState<SyncStore>(() => {
    if (given) return given;
    if (!vault) throw new Error("SyncProvider must be used within VaultProvider");
    return createSyncStore({ vaultPath, vault: syncedVault(vault) });
  });
  useEffect(() => {
    store.start();
    return () => store.stop();
  }, [store]);
  const state = useSyncExternalStore(store.subscribe, store.getState, store.getState);
  const value = useMemo<SyncContextValue>(() => ({ ...state, ...store.actions }), [state, store]);
  return <SyncContext.Provider value={value}>{children}</SyncContext.Provider>;
}

export function useSync(): SyncContextValue {
  const value = useContext(SyncContext);
  if (!value) throw new Error("useSync must be used within SyncProvider");
  return value;
}
