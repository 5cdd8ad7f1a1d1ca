// How large a YAML value read with aliases becomes once every alias is taken as a copy of what it names.
//
// The YAML reader shares an aliased value between the places that name it, so a few hundred bytes of nested
// aliases read quickly into a small graph. Everything after the reader (turning dates into text, writing the note
// back, comparing and copying items) walks that graph as a tree, once for every place a value is named: eight
// levels of ten aliases are a hundred million values. The measure here walks each shared value once, so it costs
// what the graph holds, not what it stands for.

/**
 * The room a front matter may take once its aliases are expanded, beyond what its own text accounts for. Without
 * aliases a value never takes more than about twice its text (one unit per value, one per character of a text or a
 * key), so front matter the user or the program wrote always fits; aliases may add this much.
 */
export const ALIAS_EXPANSION_ALLOWANCE = 1024 * 1024;

/** What a front matter text of `length` characters may expand to. */
export function expansionLimit(length: number): number {
  return 2 * length + ALIAS_EXPANSION_ALLOWANCE;
}

/** Why a value does not fit: it is larger than the limit, or it holds itself (an alias inside its own anchor). */
export type ExpansionRefusal = "too large" | "holds itself";

/**
 * The size of `value` taken as a tree (one unit per value, plus the characters of every text and key), or why it
 * cannot be taken as one: larger than `limit`, or cyclic. Walks each shared object once and stops as soon as the
 * running size passes the limit.
 */
export function expandedSize(value: unknown, limit: number): number | ExpansionRefusal {
  const sizes = new Map<object, number>();
  const open = new Set<object>();
  let refusal: ExpansionRefusal | undefined;

  const sizeOf = (node: unknown): number => {
    if (typeof node === "string") return 1 + node.length;
    if (node === null || typeof node !== "object") return 1;
    if (node instanceof Date) return 1;
    if (ArrayBuffer.isView(node)) return 1 + (node as ArrayBufferView).byteLength;
    const known = sizes.get(node);
    if (known !== undefined) return known;
    if (open.has(node)) {
      refusal = "holds itself";
      return Infinity;
    }
    open.add(node);
    let total = 1;
    if (Array.isArray(node)) {
      for (const item of node) {
        total += sizeOf(item);
        if (total > limit) break;
      }
    } else {
      for (const [key, inner] of Object.entries(node)) {
        total += key.length + sizeOf(inner);
        if (total > limit) break;
      }
    }
    open.delete(node);
    sizes.set(node, total);
    return total;
  };

  const total = sizeOf(value);
  if (refusal) return refusal;
  return total > limit ? "too large" : total;
}
