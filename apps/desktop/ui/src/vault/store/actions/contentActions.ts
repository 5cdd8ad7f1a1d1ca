// The content engine's files.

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
