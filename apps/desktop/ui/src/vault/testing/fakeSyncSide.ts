// The sync side of a fake vault host: it counts the passes the interface asks for and hands the poll statuses a
// test emits to the listeners the interface registered.

import type { SyncPollStatus, VaultHost } from "../io/vaultIO";

export class FakeSyncSide implements Pick<VaultHost, "triggerSync" | "onSyncPollStatus"> {
  triggerCount = 0;
  private listeners = new Set<(status: SyncPollStatus) => void>();

  emitSyncStatus(status: SyncPollStatus): void {
    for (const listener of [...this.listeners]) listener(status);
  }

  get listenerCount(): number {
    return this.listeners.size;
  }

  async triggerSync(): Promise<null> {
    this.triggerCount++;
    return null;
  }

  onSyncPollStatus(handler: (status: SyncPollStatus) => void): () => void {
    this.listeners.add(handler);
    return () => this.listeners.delete(handler);
  }
}
