// A vault store over an in-memory vault, with fixed ids, local storage in a map and helpers to let it settle.

import { createVaultStore, type VaultStore, type VaultStoreOptions } from "../store/vaultStore";
import { MemoryVault } from "./memoryVault";

export interface Harness {
  vault: MemoryVault;
  store: VaultStore;
  prefs: Map<string, string>;
}

/** Runs every pending promise continuation (the in-memory vault settles on microtasks only). */
export async function flush(rounds = 200): Promise<void> {
  for (let i = 0; i < rounds; i++) await Promise.resolve();
}

export function makeStore(vault = new MemoryVault(), options: Partial<VaultStoreOptions> = {}): Harness {
  let n = 0;
  const prefs = new Map<string, string>();
  const store = createVaultStore({
    vaultPath: "/vault",
    host: vault,
    preferences: { getItem: (key) => prefs.get(key) ?? null, setItem: (key, value) => void prefs.set(key, value) },
    random: () => 0.5,
    newId: () => `id-${++n}`,
    ...options,
  });
  return { vault, store, prefs };
}

/** A store started over `vault` whose first load has ended. */
export async function openStore(vault = new MemoryVault(), options: Partial<VaultStoreOptions> = {}): Promise<Harness> {
  for (const folder of ["insights", "connections", "ideas", "big-ideas", "reference", "projects", "areas", "mocs", "feed", "sparks", "archive", ".velmora"]) {
    vault.mkdirs(`/vault/${folder}`);
  }
  const harness = makeStore(vault, options);
  harness.store.start();
  await flush();
  return harness;
}

export const insightFile = (id: string, title = "T", extra = "") =>
  `---\nid: ${id}\ntitle: ${title}\nstatus: raw\nlinks: []\ncreated: '2025-03-01'\nupdated: '2025-03-01'\ntype: insight\ntags: []\n${extra}---\n\nText\n`;
