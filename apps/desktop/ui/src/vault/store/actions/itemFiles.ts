// The list, writer and deleter of every kind of item the store archives, restores and saves.

import type { VaultFiles } from "../../io/vaultIO";
import { deleteArea, writeArea } from "../../formats/kinds/area";
import { deleteBigIdea, writeBigIdea } from "../../formats/kinds/bigIdea";
import { deleteConnection, writeConnection } from "../../formats/kinds/connection";
import { deleteFeed, writeFeed } from "../../formats/kinds/feed";
import { deleteIdea, writeIdea } from "../../formats/kinds/idea";
import { deleteInsight, writeInsight } from "../../formats/kinds/insight";
import { deleteProject, writeProject } from "../../formats/kinds/project";
import { deleteReference, writeReference } from "../../formats/kinds/reference";
import type { ArchiveKind } from "../../formats/types";
import { notePath } from "../../formats/kinds/noteFolder";
import type { Vault } from "../../state/vaultModel";
import type { StoreKernel } from "../kernel";

export interface ItemFiles {
  list: keyof Vault;
  /** The path of the item's file. */
  path(vaultPath: string, id: string): string;
  write(io: VaultFiles, vaultPath: string, item: never): Promise<void>;
  remove(io: VaultFiles, vaultPath: string, id: string): Promise<void>;
}

export const ITEM_FILES: Record<ArchiveKind, ItemFiles> = {
  insight: { list: "insights", path: (v, id) => notePath(v, "insight", id), write: writeInsight, remove: deleteInsight },
  connection: { list: "connections", path: (v, id) => notePath(v, "connection", id), write: writeConnection, remove: deleteConnection },
  idea: { list: "ideas", path: (v, id) => notePath(v, "idea", id), write: writeIdea, remove: deleteIdea },
  bigIdea: { list: "bigIdeas", path: (v, id) => notePath(v, "bigIdea", id), write: writeBigIdea, remove: deleteBigIdea },
  reference: { list: "reference", path: (v, id) => notePath(v, "reference", id), write: writeReference, remove: deleteReference },
  project: { list: "projects", path: (v, id) => notePath(v, "project", id), write: writeProject, remove: deleteProject },
  area: { list: "areas", path: (v, id) => notePath(v, "area", id), write: writeArea, remove: deleteArea },
  feed: { list: "feed", path: (v, id) => notePath(v, "feed", id), write: writeFeed, remove: deleteFeed },
};

export function isArchiveKind(kind: string): kind is ArchiveKind {
  return Object.prototype.hasOwnProperty.call(ITEM_FILES, kind);
}

type WithId = { id: string };

export function listOf<T extends WithId>(vault: Vault, kind: ArchiveKind): T[] {
  return vault[ITEM_FILES[kind].list] as unknown as T[];
}

/** The list with the item replaced in place, or put at the front when it is not there. */
export function upsert<T extends WithId>(list: readonly T[], item: T): T[] {
  return list.some((x) => x.id === item.id) ? list.map((x) => (x.id === item.id ? item : x)) : [item, ...list];
}

/** The list with the item replaced in place; unchanged when it is not there. */
export function replaceById<T extends WithId>(list: readonly T[], item: T): T[] {
  return list.map((x) => (x.id === item.id ? item : x));
}

/**
 * Writes an item in the background. A retry writes the item as memory holds it then, and nothing when it has left
 * memory meanwhile (archived or deleted), so a retry never brings back a removed file.
 */
export function persistItem(k: StoreKernel, kind: ArchiveKind, item: WithId, context: string): Promise<boolean> {
  const files = ITEM_FILES[kind];
  const write = (value: WithId) => files.write(k.io, k.vaultPath, value as never);
  return k.persist(`${kind}:${item.id}`, context, () => write(item), async () => {
    const current = listOf<WithId>(k.state().vault, kind).find((x) => x.id === item.id);
    if (current) await write(current);
  });
}
