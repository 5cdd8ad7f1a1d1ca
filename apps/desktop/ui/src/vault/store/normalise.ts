// Bringing a loaded vault up to date: feed ages, stale captures out of the feed, health of active projects.

import type { FeedItem, Project } from "../formats/types";
import { hoursSince } from "../formats/kinds/feed";
import { partialNote } from "../formats/partialNotes";
import type { Vault } from "../state/vaultModel";
import { deriveProjectHealth } from "./projectHealth";
import { FEED_ARCHIVE_HOURS } from "./storeTypes";

export interface Normalised {
  vault: Vault;
  /** Unflagged captures that reached the archive age, to be archived (their files deleted once archived). */
  toArchive: FeedItem[];
  /** Stale captures already archived earlier whose feed file is still there: only their deletion is due. */
  toDeleteOnly: FeedItem[];
  /** Active projects whose health changed, to be written. */
  healthChanged: Project[];
}

/**
 * The vault with feed ages recomputed (memory only), unflagged captures of 168 hours or more left out, and the
 * health of active projects recomputed. A capture that already has an archive record (from an earlier run whose
 * deletion failed) is not archived again. Captures and projects read only in part are left as they are.
 */
export function normaliseVault(
  vault: Vault,
  today: string,
  now: number,
  alreadyArchivedFeed: ReadonlySet<string>,
): Normalised {
  const archivedFeedIds = new Set(alreadyArchivedFeed);
  for (const record of vault.archived) if (record.type === "feed") archivedFeedIds.add(String(record.item.id));
  const toArchive: FeedItem[] = [];
  const toDeleteOnly: FeedItem[] = [];
  const feed: FeedItem[] = [];
  for (const item of vault.feed) {
    const computed = item.created ? hoursSince(item.created, now) : null;
    const age = computed ?? (typeof item.age === "number" ? item.age : 0);
    // A capture read only in part stays where it is: moving it would keep only that part.
    if (!item.flagged && age >= FEED_ARCHIVE_HOURS && partialNote(item) === null) {
      (archivedFeedIds.has(item.id) ? toDeleteOnly : toArchive).push(item);
      continue;
    }
    feed.push(computed !== null && computed !== item.age ? { ...item, age: computed } : item);
  }
  const healthChanged: Project[] = [];
  const projects = vault.projects.map((project) => {
    // A project read only in part is never written, so its stored health is left as it is.
    if (project.status !== "active" || partialNote(project) !== null) return project;
    const health = deriveProjectHealth(project, today, now);
    if (health === project.health) return project;
    const updated = { ...project, health };
    healthChanged.push(updated);
    return updated;
  });
  return { vault: { ...vault, feed, projects }, toArchive, toDeleteOnly, healthChanged };
}
