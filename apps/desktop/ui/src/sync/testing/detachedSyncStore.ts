// A sync store for views tested without a vault store (Settings): its vault is an empty in-memory one that is
// loaded from the start, and reloads and navigation are only counted.

import { MemoryVault } from "../../vault/testing/memoryVault";
import { type SyncStore, type SyncedVault, createSyncStore } from "../syncStore";

export interface DetachedVault extends SyncedVault {
  reloads: number;
  views: string[];
}

export function detachedVault(root = "/vault"): DetachedVault {
  const vault: DetachedVault = {
    files: new MemoryVault(root),
    loaded: () => true,
    onLoaded: () => () => undefined,
    reload: async () => {
      vault.reloads++;
    },
    navigate: (view) => void vault.views.push(view),
    reloads: 0,
    views: [],
  };
  return vault;
}

export function detachedSyncStore(vaultPath = "/vault"): SyncStore {
  return createSyncStore({ vaultPath, vault: detachedVault(vaultPath) });
}
