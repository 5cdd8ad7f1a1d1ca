// How large a YAML value read with aliases becomes once every alias is taken as a copy of what it names, and how
// far a note, and a whole vault's load, may let aliases grow.
//
// The YAML reader shares an aliased value between the places that name it, so a few hundred bytes of nested
// aliases read quickly into a small graph. Everything that walks a value as a tree (writing the note back,
// comparing and copying items) goes through it once for every place a value is named: eight levels of ten aliases
// are a hundred million values. The measures here walk each shared value once, so they cost what the graph holds,
// not what it stands for.
//
// Two bounds keep what aliases cost in proportion to the vault's bytes. A note's front matter may not grow past a
// small multiple of its own size. And across a vault's load, the growth notes take beyond what any note may take
// freely has one total: a vault of many notes each just under the first bound cannot add up to gigabytes.

/**
 * How many times its own size a front matter may grow to once its aliases are expanded. Without aliases a value
 * never takes more than about twice its text (one unit per value, one per character of a text or a key); an anchor
 * named a handful of times (a list of tags, a block of defaults) takes a few times more.
 */
export const ALIAS_EXPANSION_FACTOR = 16;

/** The least a front matter may expand to, however short: an empty one still reads as one value. */
const LEAST_EXPANSION = 1024;

/** What a front matter text of `length` characters may expand to. */
export function expansionLimit(length: number): number {
  return Math.max(LEAST_EXPANSION, ALIAS_EXPANSION_FACTOR * length);
}

/** How many times its front matter's size a note's aliases may add without counting against the vault's load. */
export const FREE_ALIAS_GROWTH_FACTOR = 4;

/** What the aliases of all the notes of one vault's load may add beyond what each may add freely. */
export const VAULT_ALIAS_BUDGET = 1024 * 1024;

/** Why a value does not fit: it is larger than the limit, or it holds itself (an alias inside its own anchor). */
export type ExpansionRefusal = "too large" | "holds itself";

/** The size a leaf takes, or undefined for a value that holds others (a list or a record). */
function leafSize(node: unknown): number | undefined {
  if (typeof node === "string") return 1 + node.length;
  if (node === null || typeof node !== "object") return 1;
  if (node instanceof Date) return 1;
  if (ArrayBuffer.isView(node)) return 1 + (node as ArrayBufferView).byteLength;
  return undefined;
}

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
    const leaf = leafSize(node);
    if (leaf !== undefined) return leaf;
    const inner = node as object;
    const known = sizes.get(inner);
    if (known !== undefined) return known;
    if (open.has(inner)) {
      refusal = "holds itself";
      return Infinity;
    }
    open.add(inner);
    let total = 1;
    if (Array.isArray(inner)) {
      for (const item of inner) {
        total += sizeOf(item);
        if (total > limit) break;
      }
    } else {
      for (const [key, item] of Object.entries(inner)) {
        total += key.length + sizeOf(item);
        if (total > limit) break;
      }
    }
    open.delete(inner);
    sizes.set(inner, total);
    return total;
  };

  const total = sizeOf(value);
  if (refusal) return refusal;
  return total > limit ? "too large" : total;
}

/**
 * What sharing saves in `value`: its size taken as a tree less its size with every shared list and record counted
 * once. Nothing for a value without aliases; Infinity for one that holds itself. Walks each shared object once.
 */
export function aliasGrowth(value: unknown): number {
  const sizes = new Map<object, number>();
  const open = new Set<object>();
  let once = 0;

  const sizeOf = (node: unknown): number => {
    const leaf = leafSize(node);
    if (leaf !== undefined) return leaf;
    const inner = node as object;
    const known = sizes.get(inner);
    if (known !== undefined) return known;
    if (open.has(inner)) return Infinity;
    open.add(inner);
    // What this list or record holds itself, counted once however often it is named.
    let own = 1;
    let total = 1;
    const add = (key: string, item: unknown) => {
      const size = sizeOf(item);
      own += key.length + (leafSize(item) ?? 0);
      total += key.length + size;
    };
    if (Array.isArray(inner)) for (const item of inner) add("", item);
    else for (const [key, item] of Object.entries(inner)) add(key, item);
    open.delete(inner);
    once += own;
    sizes.set(inner, total);
    return total;
  };

  const total = sizeOf(value);
  return leafSize(value) !== undefined ? 0 : total - once;
}

/**
 * What a note counts against its vault's load: what its aliases add (`growth`) beyond what its front matter of
 * `length` characters may add freely. Nothing for nearly every note.
 */
export function aliasCharge(growth: number, length: number): number {
  return Math.max(0, growth - FREE_ALIAS_GROWTH_FACTOR * length);
}
