// File changes of the store, kept in order per path: a write or deletion of a path starts only after the previous
// one of that path has settled, so the last change made in memory is the last one on disk. The store waits for
// `whenIdle` before it reads the vault again, so a reload never sees a half-finished save.

import type { VaultHost } from "../io/vaultIO";

export interface OrderedVaultHost extends VaultHost {
  /** Number of writes and deletions started and not yet settled. */
  readonly pending: number;
  /** Resolves once no write or deletion is pending (at once when none is). */
  whenIdle(): Promise<void>;
}

export function orderWrites(host: VaultHost): OrderedVaultHost {
  const tails = new Map<string, Promise<unknown>>();
  let pending = 0;
  let idleWaiters: (() => void)[] = [];

  function settleOne() {
    pending--;
    if (pending === 0) {
      const waiters = idleWaiters;
      idleWaiters = [];
      for (const wake of waiters) wake();
    }
  }

  function inOrder<T>(path: string, run: () => Promise<T>): Promise<T> {
    pending++;
    const previous = tails.get(path) ?? Promise.resolve();
    const result = previous.then(run, run);
    const tail = result.then(
      () => undefined,
      () => undefined,
    );
    tails.set(path, tail);
    void tail.then(() => {
      if (tails.get(path) === tail) tails.delete(path);
      settleOne();
    });
    return result;
  }

  return {
    readFile: (path) => host.readFile(path),
    listDir: (folder) => host.listDir(folder),
    readJsonFile: (path) => host.readJsonFile(path),
    ensureDir: (folder) => host.ensureDir(folder),
    exists: (path) => host.exists(path),
    scanConflictFiles: (vaultPath) => host.scanConflictFiles(vaultPath),
    listFileNames: (folder) => host.listFileNames(folder),
    modifiedTime: (path) => host.modifiedTime(path),
    listDirWithTimes: (folder) => host.listDirWithTimes(folder),
    writeFile: (path, text) => inOrder(path, () => host.writeFile(path, text)),
    writeJsonFile: (path, value) => inOrder(path, () => host.writeJsonFile(path, value)),
    deleteFile: (path) => inOrder(path, () => host.deleteFile(path)),
    copyFile: (from, to) => inOrder(to, () => host.copyFile(from, to)),
    get pending() {
      return pending;
    },
    whenIdle() {
      return pending === 0 ? Promise.resolve() : new Promise<void>((resolve) => idleWaiters.push(resolve));
    },
  };
}
