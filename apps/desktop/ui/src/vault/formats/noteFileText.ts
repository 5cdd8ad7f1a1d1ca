// The file text of a note saved by the program. A note the program made is written in its own layout
// (`stringifyFrontmatter`). A note read from a file (often written elsewhere) is written as that file with only
// what changed since it was read: a front matter key whose value did not change keeps its lines byte for byte (and
// its place), a changed key is written in place, a key the program removed goes, and a new one follows the others;
// a key the file did not have and that the item only holds as the reader's default (or as empty text) is not added.
// A key the kind does not write at all (the user's own `aliases` or `source` beside an insight's keys) is not the
// program's to change: it keeps its bytes and its place. The file keeps its line breaks, the lines between front
// matter and body, and its ending. Keys tied together by aliases (an anchor "&a" named by "*a" in a later key) keep
// their bytes too, unless the anchor goes with a changed key: then the keys that named it are written with the
// values they named. Where the front matter holds what cannot be taken apart key by key, the whole note is written
// in the program's layout, the user's keys keeping their values and their place.

import yaml from "js-yaml";
import { readFrontmatter, stringifyFrontmatter } from "./frontmatter";
import type { NoteLayout } from "./noteLayout";
import { type ReadOrigin, readOrigin } from "./readOrigin";

type Plain = Record<string, unknown>;

/** How a kind writes an item: the front matter record of its keys, and the body. */
export interface NoteFormat<T> {
  frontmatter(item: T): object;
  body(item: T): string;
}

const has = (record: object, key: string) => Object.prototype.hasOwnProperty.call(record, key);

/** The record as JSON values, the way `stringifyFrontmatter` writes it (undefined keys gone, dates as ISO text). */
function plainRecord(data: object): Plain {
  return JSON.parse(JSON.stringify(data ?? {})) as Plain;
}

/** The same value: JSON-like data compared in depth, records whatever their key order, dates by their time. */
function sameValue(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (a instanceof Date || b instanceof Date) return a instanceof Date && b instanceof Date && a.getTime() === b.getTime();
  if (Array.isArray(a) || Array.isArray(b)) {
    return Array.isArray(a) && Array.isArray(b) && a.length === b.length && a.every((value, i) => sameValue(value, b[i]));
  }
  if (a === null || b === null || typeof a !== "object" || typeof b !== "object") return false;
  const keysA = Object.keys(a);
  const keysB = Object.keys(b);
  return keysA.length === keysB.length && keysA.every((key) => Object.prototype.hasOwnProperty.call(b, key) && sameValue((a as Plain)[key], (b as Plain)[key]));
}

interface Entry {
  /** Comments and empty lines before the key. */
  pre: string;
  /** The key's own lines. */
  own: string;
  /** The top-level keys its lines hold: one, as a rule; an explicit or merge key may make it more or none. */
  keys: string[];
  values: Plain;
  /** Whether its lines name an anchor of an earlier key (an alias), so they do not read alone. */
  tied: boolean;
}

/** The front matter taken apart at its top-level keys, and what follows the last one. */
interface Entries {
  entries: Entry[];
  /** Comments and empty lines after the last key. */
  after: string;
  /** The end-of-document line ("...") and what follows it, which stay last. */
  end: string;
}

/** A line that starts a top-level key: at the left edge, not a comment, an item, a flow collection or a marker. */
const KEY_START = /^[^\s#\-[\]{}?:&*!%|>@`]/;
const BLANK_OR_COMMENT = /^(\s*#.*|\s*)$/;
/** How many keys tied to others by aliases a front matter may hold to be taken apart (each costs a read of all before it). */
const MOST_TIED = 32;

function loadRecord(text: string): Plain | null {
  let loaded: unknown;
  try {
    loaded = yaml.load(text);
  } catch {
    return null;
  }
  return loaded !== null && typeof loaded === "object" && !Array.isArray(loaded) ? (loaded as Plain) : null;
}

/**
 * The front matter as one entry per top-level key, each read alone where it can be; a key whose lines name an
 * earlier key's anchor is read with all the lines before it. Null when it cannot be taken apart so (a key twice,
 * anything at the top that is not a key, too many keys tied by aliases).
 */
function entriesOf(yamlText: string): Entries | null {
  const lines = yamlText.match(/[^\n]*\n|[^\n]+$/g) ?? [];
  const entries: Entry[] = [];
  let pending = "";
  let end = "";
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    const text = line.replace(/\r?\n$/, "");
    if (text === "...") {
      // The end of the document: what stands after it is no part of the record.
      end = lines.slice(i).join("");
      break;
    }
    if (KEY_START.test(text) && !text.startsWith("---")) {
      entries.push({ pre: pending, own: line, keys: [], values: {}, tied: false });
      pending = "";
    } else if (BLANK_OR_COMMENT.test(text)) {
      pending += line;
    } else if (entries.length === 0) {
      return null;
    } else {
      entries[entries.length - 1].own += pending + line;
      pending = "";
    }
  }
  const seen = new Set<string>();
  let before = "";
  let tied = 0;
  for (const entry of entries) {
    const alone = loadRecord(entry.own);
    if (alone) {
      entry.keys = Object.keys(alone);
      entry.values = alone;
    } else {
      // An alias: the keys these lines add to all the lines before them.
      if (++tied > MOST_TIED) return null;
      const upTo = loadRecord(before + entry.pre + entry.own);
      if (!upTo) return null;
      entry.keys = Object.keys(upTo).filter((key) => !seen.has(key));
      entry.values = upTo;
      entry.tied = true;
    }
    for (const key of entry.keys) {
      if (seen.has(key)) return null;
      seen.add(key);
    }
    before += entry.pre + entry.own;
  }
  return { entries, after: pending, end };
}

/** One key as the program writes it. */
function dumpKey(key: string, value: unknown, lineBreak: string): string {
  const dumped = yaml.dump({ [key]: value });
  return lineBreak === "\n" ? dumped : dumped.replace(/\n/g, lineBreak);
}

/**
 * The front matter taken apart as `split` with `data` laid into it, or null when that does not read back as the
 * values it should (an alias whose anchor went with a changed key). `before` is the record the kind made of the
 * item as it was read: a key it held that `data` lacks was removed by the program, a key in neither is one the kind
 * never writes. With `writeTied`, keys tied to others by aliases are written out with the values they name.
 */
function patchedFrontmatter(split: Entries, lineBreak: string, data: Plain, before: Plain, writeTied: boolean): string | null {
  const { entries } = split;
  const unchanged = (key: string) => sameValue(data[key], before[key]);
  const kept = (key: string) => (!has(data, key) && !has(before, key)) || (has(data, key) && unchanged(key));
  const expected: Plain = {};
  const inFile = new Set(entries.flatMap((entry) => entry.keys));
  const added = addedKeys(data, before, inFile, lineBreak, expected);
  let out = "";
  for (const entry of entries) {
    for (const key of entry.keys) out += (added.get(key) ?? []).join("");
    // Comments above a key stay, whatever becomes of the key.
    out += entry.pre;
    if (entry.keys.every(kept) && !(entry.tied && writeTied)) {
      // Not one of the kind's keys, or not changed: as the file has it.
      out += entry.own;
      for (const key of entry.keys) expected[key] = entry.values[key];
      continue;
    }
    for (const key of entry.keys) {
      if (!has(data, key) && has(before, key)) continue;
      const value = has(data, key) && !unchanged(key) ? data[key] : entry.values[key];
      out += dumpKey(key, value, lineBreak);
      expected[key] = value;
    }
  }
  out += split.after + (added.get("") ?? []).join("") + split.end;
  let reread: unknown;
  try {
    reread = out.trim() === "" ? {} : yaml.load(out);
  } catch {
    return null;
  }
  return sameValue(asText(reread ?? {}), asText(expected)) ? out : null;
}

/**
 * The keys of `data` the file did not have, each as written, by the key of the file it goes before ("" for after
 * the others): before the first key that follows it in the record (so an id goes first). A key is not added when
 * it only holds what the reader made of its absence, or empty text. Each added value goes into `expected`.
 */
function addedKeys(data: Plain, before: Plain, inFile: ReadonlySet<string>, lineBreak: string, expected: Plain): Map<string, string[]> {
  const added = new Map<string, string[]>();
  let following: string | null = null;
  for (const key of Object.keys(data).reverse()) {
    if (inFile.has(key)) following = key;
    else if (isAdded(data, before, key)) {
      const at = following ?? "";
      added.set(at, [dumpKey(key, data[key], lineBreak), ...(added.get(at) ?? [])]);
      expected[key] = data[key];
    }
  }
  return added;
}

/** Whether a key of `data` the file did not have is written: not when it holds the reader's default or empty text. */
function isAdded(data: Plain, before: Plain, key: string): boolean {
  return !sameValue(data[key], before[key]) && !(data[key] === "" && (before[key] === undefined || before[key] === null));
}

/**
 * The record a note that cannot be written key by key is written with in the program's layout: the file's keys in
 * their order, with the kind's values laid over them and the keys the program removed left out, then the keys the
 * program added. The user's keys keep their values (aliases written out); only their bytes change.
 */
function programLayoutRecord(origin: ReadOrigin, data: Plain, before: Plain): Plain {
  const { layout } = origin;
  const read = layout.open ? readFrontmatter(layout.open + layout.yaml + layout.close) : null;
  if (!read || read.error !== undefined) return data;
  const record: Plain = {};
  for (const [key, value] of Object.entries(read.data)) {
    if (has(data, key)) record[key] = data[key];
    else if (!has(before, key)) record[key] = value;
  }
  for (const key of Object.keys(data)) if (!has(record, key) && isAdded(data, before, key)) record[key] = data[key];
  return record;
}

/** Dates as the text the readers make of them, so a value reads back the same whichever way it was written. */
function asText(value: unknown): unknown {
  return JSON.parse(JSON.stringify(value ?? {}));
}

/** The file text of a note read from `origin`, now `data` and `body`; null when it must be written anew. */
function patchedNote(origin: ReadOrigin, data: object, before: object, body: string): string | null {
  const layout: NoteLayout = origin.layout;
  const { lineBreak } = layout;
  const split = layout.open ? entriesOf(layout.yaml) : { entries: [], after: "", end: "" };
  if (!split) return null;
  const plainData = plainRecord(data);
  const plainBefore = plainRecord(before);
  const front =
    patchedFrontmatter(split, lineBreak, plainData, plainBefore, false) ??
    (split.entries.some((entry) => entry.tied) ? patchedFrontmatter(split, lineBreak, plainData, plainBefore, true) : null);
  if (front === null) return null;
  const text = body.replace(/\s+$/, "");
  let head = "";
  if (layout.open) head = layout.open + front + layout.close;
  else if (front.trim() !== "") head = `---${lineBreak}${front}---${lineBreak}`;
  if (text === "") return head === "" ? "" : head + (layout.hasBody ? lineBreak : layout.lead + layout.ending);
  // A file that ended with its closing line gets a line break after it before the new body.
  if (!/\n$/.test(head) && head !== "") head += lineBreak;
  const lead = layout.open || head === "" ? layout.lead : lineBreak;
  return head + lead + text + (layout.hasBody ? layout.ending : lineBreak);
}

/**
 * The file text of `item` as `format` writes it: the program's layout for an item it made, else the file the item
 * was read from with only what changed since.
 */
export function noteFileText<T extends object>(item: T, format: NoteFormat<T>): string {
  const data = format.frontmatter(item);
  const body = format.body(item);
  const origin = readOrigin(item);
  if (!origin) return stringifyFrontmatter(data, body);
  const before = format.frontmatter(origin.item as T);
  // The file's own text where it is kept and nothing written from the item changed: its body as it was too.
  if (origin.text !== undefined && body === format.body(origin.item as T) && sameValue(plainRecord(data), plainRecord(before))) {
    return origin.text;
  }
  return patchedNote(origin, data, before, body) ?? stringifyFrontmatter(programLayoutRecord(origin, plainRecord(data), plainRecord(before)), body);
}
