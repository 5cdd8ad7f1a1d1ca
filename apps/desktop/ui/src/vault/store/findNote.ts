// Looking items up by id and kind.

import type { Vault } from "../state/vaultModel";

export type NoteKind = "insight" | "connection" | "idea" | "bigIdea" | "project" | "area";

const LISTS: Record<NoteKind, keyof Vault> = {
  insight: "insights",
  connection: "connections",
  idea: "ideas",
  bigIdea: "bigIdeas",
  project: "projects",
  area: "areas",
};

/** The item of that kind with that id, or null (also for any other kind). */
export function findNoteById(vault: Vault, id: string, kind: string): { id: string; [key: string]: unknown } | null {
  const list = (LISTS as Record<string, keyof Vault>)[kind];
  if (!list) return null;
  const items = vault[list] as unknown as { id: string }[];
  return (items.find((item) => item.id === id) as { id: string; [key: string]: unknown } | undefined) ?? null;
}
