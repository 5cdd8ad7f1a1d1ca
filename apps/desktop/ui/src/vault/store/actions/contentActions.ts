// The content engine's files and the conflict copies sync leaves in the vault.

import { normPath } from "../../../bridge/hostBridge";
import { isSafeRelativePath } from "../../io/paths";
import type { ConflictRecord } from "../../io/vaultIO";
import { writeContent } from "../../state/contentFiles";
import type { Content, PerformanceEntry } from "../../state/contentTypes";
import type { StoreKernel } from "../kernel";

export function createContentActions(k: StoreKernel) {
  // Content saves run one after the other, each writing what memory holds when it runs.
  let chain: Promise<unknown> = Promise.resolve();

  function persistContent() {
    const run = () => {
      const step = chain.then(() => writeContent(k.io, k.vaultPath, k.state().vault.content, k.contentSnapshot()));
      chain = step.catch(() => undefined);
      return step;
    };
    void k.persist("content", "Failed to write content", run);
  }

  return {
    saveContent(part: Partial<Content>) {
      k.updateVault((v) => ({ ...v, content: { ...v.content, ...part } }));
      persistContent();
    },

    /**
     * Drops every entry with the entry's date and title. The save then deletes the files those entries were loaded
     * from (and only those), so another entry whose file name happens to agree is never touched.
     */
    deletePerformanceEntry(entry: PerformanceEntry) {
      k.updateVault((v) => ({
        ...v,
        content: { ...v.content, performance: v.content.performance.filter((p) => !(p.date === entry.date && p.title === entry.title)) },
      }));
      persistContent();
    },
  };
}

export function createConflictActions(k: StoreKernel) {
  return {
    /**
     * Settles one conflict copy: keep mine deletes the copy; keep theirs copies the copy's bytes over the original and
     * then deletes the copy. Then the copy leaves the pending list and a sync pass is requested. A failing step
     * rejects and leaves the pending list as it was; a path that would leave the vault is refused.
     */
    async resolveConflict(record: ConflictRecord, keepMine: boolean): Promise<void> {
      if (!isSafeRelativePath(record.original) || !isSafeRelativePath(record.copy)) {
        throw new Error(`Conflict path outside the vault refused: ${JSON.stringify(record)}`);
      }
      const base = normPath(k.vaultPath);
      const copy = `${base}/${record.copy}`;
      if (!keepMine) await k.io.copyFile(copy, `${base}/${record.original}`);
      await k.io.deleteFile(copy);
      k.dismissedConflicts.delete(record.copy);
      k.conflictsSettled();
      k.set({ pendingConflicts: k.state().pendingConflicts.filter((c) => c.copy !== record.copy) });
      k.io.triggerSync().catch(() => undefined);
    },

    dismissAllConflicts() {
      for (const conflict of k.state().pendingConflicts) k.dismissedConflicts.add(conflict.copy);
      k.conflictsSettled();
      k.set({ pendingConflicts: [] });
    },

    isDismissedConflict(copy: string): boolean {
      return k.dismissedConflicts.has(copy);
    },
  };
}
