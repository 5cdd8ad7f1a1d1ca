// Looking items up by id and kind.

import { NOTE_KINDS, isNoteKind } from "../formats/noteKinds";
import type { Vault } from "../state/vaultModel";

/**
 * The item of that kind with that id, or null. Only the kinds whose items open in a view of their own are looked
 * up (insight, connection, idea, big idea, project, area); any other kind gives null.
 */
export function findNoteById(vault: Vault, id: string, kind: string): { id: string; [key: string]: unknown } | null {
  if (!isNoteKind(kind) || !NOTE_KINDS[kind].opensNote) return null;
  const items = vault[NOTE_KINDS[kind].list] as unknown as { id: string }[];
  return (items.find((item) => item.id === id) as { id: string; [key: string]: unknown } | undefined) ?? null;
}
