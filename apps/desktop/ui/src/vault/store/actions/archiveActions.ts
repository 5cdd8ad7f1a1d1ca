// Archiving items, with the cascades that keep links pointing at archived items out of the vault, and bringing
// archived items back or deleting them for good.

import { deleteArchive, readBack, restoredItem } from "../../formats/kinds/archive";
import { NOTE_KINDS } from "../../formats/noteKinds";
import { noteReader } from "../../formats/noteReaders";
import type { ArchiveKind, ArchiveRecord, Area, BigIdea, Idea, Insight } from "../../formats/types";
import { todayIso } from "../../state/dates";
import { deleteTolerant, type StoreKernel } from "../kernel";
import { archiveRecordOf, isArchiveKind, listOf, persistItem, writeArchiveRecord } from "./itemFiles";
import { partialNote } from "../../formats/partialNotes";
import { ReadOnlyFileError } from "../readOnlyFiles";

export interface ArchiveOptions {
  /** Stay on the current view (the weekly review's pruning step archives without leaving the review). */
  stay?: boolean;
}

/**
 * Moves an item to the archive: the record goes to the front of `archived` and the item leaves its list at once; the
 * record is written, and only once it is written is the item's file deleted (an already missing file counts as
 * deleted), unless the item was restored meanwhile. Returns the archived item, or null when there is none.
 */
function archiveItem<T extends { id: string }>(k: StoreKernel, kind: ArchiveKind, id: string, given?: T): T | null {
  const stored = listOf<T>(k.state().vault, kind).find((item) => item.id === id);
  const item = given ?? stored;
  if (!item) return null;
  if (partialNote(stored ?? item) !== null) {
    // Only the first part of the note is in memory: the record would hold that part and the file would go.
    k.showLimit(new ReadOnlyFileError(k.noteFiles().pathOf(kind, id)).message);
    return null;
  }
  const record = archiveRecordOf(kind, item, todayIso(k.now()));
  const list = NOTE_KINDS[kind].list;
  k.updateVault((vault) => ({
    ...vault,
    [list]: (vault[list] as unknown as { id: string }[]).filter((x) => x.id !== id),
    archived: [record, ...vault.archived],
  }));
  const write = () => writeArchiveRecord(k.io, k.noteFiles(), record);
  const removeFile = () => deleteTolerant(() => NOTE_KINDS[kind].remove(k.io, k.noteFiles(), id));
  const stillArchived = () => k.state().vault.archived.includes(record);
  void k
    .persist(`archive:${kind}:${id}`, "Failed to write archive", write, async () => {
      if (!stillArchived()) return;
      await write();
      await removeFile();
    })
    .then((written) => {
      // An item restored while its record was being written has its file again: it is not the archived one.
      if (written && stillArchived()) void k.persist(`delete:${kind}:${id}`, `Failed to delete ${kind}`, removeFile);
    });
  return item;
}

/** Deletes the archive files of the records, concurrently; an already missing file counts as deleted. */
async function removeArchiveFiles(k: StoreKernel, records: readonly ArchiveRecord[]): Promise<void> {
  const results = await Promise.allSettled(records.map((r) => deleteTolerant(() => deleteArchive(k.io, k.vaultPath, r))));
  const failed = results.find((r): r is PromiseRejectedResult => r.status === "rejected");
  if (failed) throw failed.reason;
}

export function createArchiveActions(k: StoreKernel) {
  const go = (view: string, options?: ArchiveOptions) => {
    if (!options?.stay) k.navigate(view);
  };

  return {
    archiveFeedItem(id: string) {
      archiveItem(k, "feed", id);
    },

    archiveInsight(id: string, options?: ArchiveOptions) {
      if (!archiveItem(k, "insight", id)) return;
      const cleaned: Insight[] = [];
      k.updateVault((vault) => ({
        ...vault,
        insights: vault.insights.map((insight) => {
          if (!Array.isArray(insight.links) || !insight.links.some((link) => link.id === id)) return insight;
          const next = { ...insight, links: insight.links.filter((link) => link.id !== id) };
          cleaned.push(next);
          return next;
        }),
      }));
      for (const insight of cleaned) void persistItem(k, "insight", insight, "Failed to clean orphaned link");
      go("insights", options);
    },

    archiveConnection(id: string, options?: ArchiveOptions) {
      if (!archiveItem(k, "connection", id)) return;
      const ideas: Idea[] = [];
      const bigIdeas: BigIdea[] = [];
      const clean = <T extends { sourceConnections: string[] }>(item: T, into: T[]): T => {
        if (!Array.isArray(item.sourceConnections) || !item.sourceConnections.includes(id)) return item;
        const next = { ...item, sourceConnections: item.sourceConnections.filter((c) => c !== id) };
        into.push(next);
        return next;
      };
      k.updateVault((vault) => ({
        ...vault,
        ideas: vault.ideas.map((idea) => clean(idea, ideas)),
        bigIdeas: vault.bigIdeas.map((big) => clean(big, bigIdeas)),
      }));
      for (const idea of ideas) void persistItem(k, "idea", idea, "Failed to clean idea sourceConnections");
      for (const big of bigIdeas) void persistItem(k, "bigIdea", big, "Failed to clean bigIdea sourceConnections");
      go("connections", options);
    },

    archiveIdea(id: string, options?: ArchiveOptions) {
      if (archiveItem(k, "idea", id)) go("ideas", options);
    },

    archiveBigIdea(id: string, options?: ArchiveOptions) {
      if (archiveItem(k, "bigIdea", id)) go("ideas", options);
    },

    archiveReferenceItem(id: string) {
      archiveItem(k, "reference", id);
    },

    archiveProject(id: string, project?: { id: string; [key: string]: unknown }) {
      if (!archiveItem(k, "project", id, project)) return;
      const areas: Area[] = [];
      k.updateVault((vault) => ({
        ...vault,
        areas: vault.areas.map((area) => {
          if (!Array.isArray(area.activeProjects) || !area.activeProjects.includes(id)) return area;
          const next = { ...area, activeProjects: area.activeProjects.filter((p) => p !== id) };
          areas.push(next);
          return next;
        }),
      }));
      for (const area of areas) void persistItem(k, "area", area, "Failed to clean area activeProjects");
      k.navigate("command");
    },

    archiveArea(id: string) {
      if (archiveItem(k, "area", id)) k.navigate("command");
    },

    /**
     * Puts an archived item back: written with its kind's writer from the first record of that id (as the file it was
     * archived from, when the record kept it), then the files of every record of that id are deleted; all of them
     * leave the archive and the item goes to the front of its list. A record of a kind the program never makes has no
     * writer and stays archived.
     */
    restoreArchivedItem(itemId: string) {
      const records = k.state().vault.archived.filter((r) => r.item.id === itemId);
      if (records.length === 0) return;
      const kind = records[0].type;
      if (!isArchiveKind(kind)) {
        console.warn(`Cannot restore an archived item of kind "${kind}"`);
        return;
      }
      // A file the load left out may stand where the item goes back: the restore is refused before anything
      // changes, so the item stays archived and the error shows once, with nothing to retry.
      try {
        k.noteFiles().fileOf(kind, itemId);
      } catch (e) {
        k.showLimit(e instanceof Error ? e.message : String(e));
        return;
      }
      const read = noteReader(kind, k.now());
      const written = restoredItem(records[0], read);
      // Memory holds what the next load will find in the file, not the record's keys as they stand.
      const item = readBack(written, NOTE_KINDS[kind].format(written as never), read) ?? written;
      const list = NOTE_KINDS[kind].list;
      k.archivedFeedIds.delete(itemId);
      k.updateVault((vault) => ({
        ...vault,
        archived: vault.archived.filter((r) => r.item.id !== itemId),
        [list]: [item, ...(vault[list] as unknown as { id: string }[]).filter((x) => x.id !== itemId)],
      }));
      const files = NOTE_KINDS[kind];
      const write = (value: { id: string }) => files.write(k.io, k.noteFiles(), value as never);
      const removeRecords = () => removeArchiveFiles(k, records);
      void k
        .persist(`${kind}:${itemId}`, "Failed to restore item", () => write(item), async () => {
          const current = listOf<{ id: string }>(k.state().vault, kind).find((x) => x.id === itemId);
          if (!current) return;
          await write(current);
          await removeRecords();
        })
        .then((written) => {
          if (written) void k.persist(`unarchive:${itemId}`, "Failed to delete archive", removeRecords);
        });
    },

    /** Deletes the files of every archive record of that item id; all of them leave the archive. */
    permanentlyDeleteArchivedItem(itemId: string) {
      const records = k.state().vault.archived.filter((r) => r.item.id === itemId);
      if (records.length === 0) return;
      k.updateVault((vault) => ({ ...vault, archived: vault.archived.filter((r) => r.item.id !== itemId) }));
      void k.persist(`unarchive:${itemId}`, "Failed to delete archive", () => removeArchiveFiles(k, records));
    },
  };
}
