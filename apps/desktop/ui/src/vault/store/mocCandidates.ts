// Candidate maps of content: tags that three or more connections share and no active map covers yet.

import type { Connection, Moc } from "../formats/types";
import { randomId } from "../io/ids";
import type { MocCandidate } from "../state/stateFiles";

const STATUS_TAGS = new Set(["#linked", "#raw", "#used"]);

/** A theme's key: lower case, runs of white space as "-", a leading "#" removed. */
function themeKey(theme: string): string {
  return theme.toLowerCase().replace(/\s+/g, "-").replace(/^#/, "");
}

/**
 * The new candidate list. Each tag with 3 or more occurrences becomes a candidate unless an active map has its key;
 * a candidate keeps the id and theme of the old candidate with the same key. Two tags with one key (with and without
 * "#") are counted apart, and only the first of them takes the old candidate's id, so no two candidates share one.
 */
export function recomputeMocCandidates(
  connections: readonly Connection[],
  mocs: readonly Moc[],
  oldCandidates: readonly MocCandidate[],
  newId: () => string = randomId,
): MocCandidate[] {
  const byTag = new Map<string, string[]>();
  for (const connection of connections) {
    for (const raw of Array.isArray(connection.tags) ? connection.tags : []) {
      const tag = String(raw).trim().toLowerCase();
      if (!tag || STATUS_TAGS.has(tag)) continue;
      const ids = byTag.get(tag) ?? [];
      ids.push(connection.id);
      byTag.set(tag, ids);
    }
  }
  const activeTags = new Set(mocs.filter((moc) => moc.status === "active").map((moc) => String(moc.tag ?? "")));
  const oldByKey = new Map<string, MocCandidate>();
  for (const candidate of oldCandidates) {
    const key = themeKey(String(candidate.theme ?? ""));
    if (!oldByKey.has(key)) oldByKey.set(key, candidate);
  }
  const usedIds = new Set<string>();
  const result: MocCandidate[] = [];
  for (const [tag, ids] of byTag) {
    if (ids.length < 3) continue;
    const key = tag.replace(/^#/, "");
    if (activeTags.has(key)) continue;
    const old = oldByKey.get(key);
    const reuse = old !== undefined && !usedIds.has(old.id);
    const id = reuse ? old.id : newId();
    usedIds.add(id);
    result.push({ id, theme: reuse ? old.theme : key.replace(/-/g, " "), count: ids.length, notes: ids });
  }
  return result;
}
