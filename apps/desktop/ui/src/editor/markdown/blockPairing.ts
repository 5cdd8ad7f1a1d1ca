// Pairs the blocks as read (a note's top-level blocks, or a list's items) with the blocks the field holds now, by
// what they are rather than where they sit: unchanged ones by a diff of the two sequences, and within each stretch
// that changed, every new block with the read block whose text it shares most (so a split, a join, an insertion or
// a deletion next to an edit pairs each block with the one it came from, not with its neighbour).

import type { Node as PmNode } from "@tiptap/pm/model";
import { diffArrays } from "diff";

export type PairedBlock =
  /** The block is as it was read. */
  | { kind: "same"; read: number; node: PmNode }
  /** The block came from these read blocks: one, or several in a row that it joins. */
  | { kind: "changed"; reads: number[]; node: PmNode }
  /** The block is new. */
  | { kind: "new"; node: PmNode };

/**
 * Equality of a read block's node and a current one, remembered in `matches`: the nodes of blocks the user left
 * alone live on across edits, so each is compared in depth once.
 */
export function sameNode(matches: WeakMap<PmNode, PmNode>): (read: PmNode, node: PmNode) => boolean {
  return (read, node) => {
    if (matches.get(node) === read) return true;
    if (!read.eq(node)) return false;
    matches.set(node, read);
    return true;
  };
}

/** Below this share of common text a changed block is not taken as coming from a read one. */
const MIN_SIMILARITY = 0.5;

/**
 * Beyond this many comparisons in one changed stretch (a paste over a long note) blocks are paired by place alone:
 * what the user did there is no edit of single blocks.
 */
const MAX_COMPARISONS = 20000;

/**
 * How much of the shorter text the two share at their start and end together (1 when one text begins or ends the
 * other, as the halves of a split block do); 0 when either is empty.
 */
export function similarity(a: string, b: string): number {
  const shorter = Math.min(a.length, b.length);
  if (shorter === 0) return 0;
  let prefix = 0;
  while (prefix < shorter && a.charCodeAt(prefix) === b.charCodeAt(prefix)) prefix++;
  let suffix = 0;
  while (suffix < shorter - prefix && a.charCodeAt(a.length - 1 - suffix) === b.charCodeAt(b.length - 1 - suffix)) suffix++;
  return (prefix + suffix) / shorter;
}

/** A block's text for telling which read block it came from: pieces kept as written count with their text. */
function textOf(node: PmNode): string {
  return node.textBetween(0, node.content.size, "\n", (leaf) => (typeof leaf.attrs.source === "string" ? leaf.attrs.source : "\uFFFC"));
}

/** Assigns each added block of a changed stretch to a removed one (in order), or to none. */
function pairStretch(reads: readonly PmNode[], removed: number[], added: PmNode[]): PairedBlock[] {
  if (removed.length * added.length > MAX_COMPARISONS) {
    return added.map((node, i) => (i < removed.length && reads[removed[i]].type === node.type ? { kind: "changed", reads: [removed[i]], node } : { kind: "new", node }));
  }
  const out: PairedBlock[] = [];
  const taken = new Set<number>();
  const texts = new Map<PmNode, string>();
  const textOfOnce = (node: PmNode) => {
    let text = texts.get(node);
    if (text === undefined) texts.set(node, (text = textOf(node)));
    return text;
  };
  let from = 0;
  added.forEach((node, i) => {
    let best = -1;
    let bestScore = MIN_SIMILARITY;
    for (let r = from; r < removed.length; r++) {
      if (taken.has(r)) continue;
      const read = reads[removed[r]];
      if (read.type !== node.type) continue;
      const score = similarity(textOfOnce(read), textOfOnce(node));
      if (score > bestScore) {
        best = r;
        bestScore = score;
      }
    }
    // A block rewritten through and through still stands where it stood, when nothing else moved.
    const inPlace = removed.length === added.length && i >= from && !taken.has(i) && node.content.size > 0;
    if (best === -1 && inPlace && reads[removed[i]].type === node.type) best = i;
    if (best === -1) {
      out.push({ kind: "new", node });
      return;
    }
    // A block whose text is exactly the texts of several read blocks in a row joins them.
    const reading = [removed[best]];
    const text = textOfOnce(node);
    let joined = textOfOnce(reads[removed[best]]);
    for (let r = best + 1; r < removed.length && removed[r] === reading[reading.length - 1] + 1 && !taken.has(r); r++) {
      const next = joined + textOfOnce(reads[removed[r]]);
      if (!text.startsWith(next)) break;
      joined = next;
      reading.push(removed[r]);
    }
    if (joined !== text) reading.splice(1);
    // Blocks joined into this one are done with; the first may give text to the next block too (a split).
    reading.slice(1).forEach((index) => taken.add(removed.indexOf(index)));
    out.push({ kind: "changed", reads: reading, node });
    from = best + reading.length - 1;
  });
  return out;
}

/** The read blocks no current block comes from: removed, or gone elsewhere. */
export function unpairedReads<T>(pairs: readonly PairedBlock[], reads: readonly T[]): T[] {
  const used = new Set(pairs.flatMap((pair) => (pair.kind === "same" ? [pair.read] : pair.kind === "changed" ? pair.reads : [])));
  return reads.filter((_, i) => !used.has(i));
}

/**
 * The current blocks, each paired: the same (equal to a read block, as `same` says), changed (coming from read blocks)
 * or new. Read blocks that no current block comes from were removed.
 */
export function pairBlocks(reads: readonly PmNode[], nodes: readonly PmNode[], same: (read: PmNode, node: PmNode) => boolean): PairedBlock[] {
  const out: PairedBlock[] = [];
  let removed: number[] = [];
  let added: PmNode[] = [];
  const flush = () => {
    if (added.length > 0) out.push(...pairStretch(reads, removed, added));
    removed = [];
    added = [];
  };
  let readIndex = 0;
  let nodeIndex = 0;
  for (const change of diffArrays<PmNode>(reads as PmNode[], nodes as PmNode[], { comparator: same })) {
    if (change.removed) {
      for (let i = 0; i < change.count!; i++) removed.push(readIndex + i);
      readIndex += change.count!;
    } else if (change.added) {
      added.push(...nodes.slice(nodeIndex, nodeIndex + change.count!));
      nodeIndex += change.count!;
    } else {
      flush();
      for (let i = 0; i < change.count!; i++) out.push({ kind: "same", read: readIndex + i, node: nodes[nodeIndex + i] });
      readIndex += change.count!;
      nodeIndex += change.count!;
    }
  }
  flush();
  return out;
}
