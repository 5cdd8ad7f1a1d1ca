// Where a click on a node of the knowledge graph leads: an insight, connection or project opens in its view when it
// is still in the store, a reference node opens the reference view, and idea and map nodes open nothing.

import { NOTE_KINDS } from "../vault/formats/noteKinds";
import type { Vault } from "../vault/state/vaultModel";
import type { ActiveNote } from "../vault/store/storeTypes";

const OPENED = ["insight", "connection", "project"] as const;

export function graphNodeTarget(node: { id: string; type?: string }, vault: Vault): { view: string; note: ActiveNote | null } | null {
  if (node.type === "reference") return { view: NOTE_KINDS.reference.view, note: null };
  const kind = OPENED.find((k) => k === node.type);
  if (!kind) return null;
  const { list, view } = NOTE_KINDS[kind];
  const found = (vault[list] as readonly { id: string }[]).find((item) => item.id === node.id);
  return found ? { view, note: found as unknown as ActiveNote } : null;
}
