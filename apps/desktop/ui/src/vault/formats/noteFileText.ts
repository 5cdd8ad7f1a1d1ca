// The file text of a note saved by the program. A note the program made is written in its own layout
// (`stringifyFrontmatter`). A note read from a file (often written elsewhere) is written as that file with only
// what changed since it was read: a front matter key whose value did not change keeps its lines byte for byte (and
// its place), a changed key is written in place, a key the program removed goes, and a new one follows the others;
// a key the file did not have and that the item only holds as the reader's default (or as empty text) is not added.
// A key the kind does not write at all (the user's own `aliases` or `source` beside an insight's keys) is not the
// program's to change: it keeps its bytes and its place. The file keeps its line breaks, the lines between front
// matter and body, and its ending. Where the front matter holds what cannot be taken apart key by key, the whole
// note is written in the program's layout.

import yaml from "js-yaml";
import { stringifyFrontmatter } from "./frontmatter";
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
  /** The key's own lines; for the entry after the last key, nothing. */
  own: string;
  key: string | null;
  value?: unknown;
}

/** A line that starts a top-level key: at the left edge, not a comment, an item, a flow collection or a marker. */
const KEY_START = /^[^\s#\-[\]{}?:&*!%|>@`]/;
const BLANK_OR_COMMENT = /^(\s*#.*|\s*)$/;

/**
 * The front matter as one entry per top-level key, each read alone; null when it cannot be taken apart so (a key
 * twice, an alias across keys, anything at the top that is not a key).
 */
function entriesOf(yamlText: string): Entry[] | null {
  const lines = yamlText.match(/[^\n]*\n|[^\n]+$/g) ?? [];
  const entries: Entry[] = [];
  let pending = "";
  for (const line of lines) {
    const text = line.replace(/\r?\n$/, "");
    if (KEY_START.test(text) && text !== "..." && !text.startsWith("---")) {
      entries.push({ pre: pending, own: line, key: "" });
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
  for (const entry of entries) {
    let loaded: unknown;
    try {
      loaded = yaml.load(entry.own);
    } catch {
      return null;
    }
    if (loaded === null || typeof loaded !== "object" || Array.isArray(loaded)) return null;
    const keys = Object.keys(loaded);
    if (keys.length !== 1 || seen.has(keys[0])) return null;
    seen.add(keys[0]);
    entry.key = keys[0];
    entry.value = (loaded as Plain)[keys[0]];
  }
  if (pending !== "") entries.push({ pre: pending, own: "", key: null });
  return entries;
}

/** One key as the program writes it. */
function dumpKey(key: string, value: unknown, lineBreak: string): string {
  const dumped = yaml.dump({ [key]: value });
  return lineBreak === "\n" ? dumped : dumped.replace(/\n/g, lineBreak);
}

/**
 * The front matter of `origin` with `data` laid into it, or null when it cannot be done key by key. `before` is the
 * record the kind made of the item as it was read: a key it held that `data` lacks was removed by the program, a key
 * in neither is one the kind never writes.
 */
function patchedFrontmatter(origin: ReadOrigin, data: Plain, before: Plain): string | null {
  const { layout } = origin;
  const { lineBreak } = layout;
  const entries = layout.open ? entriesOf(layout.yaml) : [];
  if (!entries) return null;
  const unchanged = (key: string) => sameValue(data[key], before[key]);
  const expected: Plain = {};
  const inFile = new Set(entries.map((entry) => entry.key));
  // A key the file did not have is written before the first key that follows it in the record (so an id goes
  // first), or after the others; not at all when it only holds what the reader made of its absence, or empty text.
  const added = new Map<string, string[]>();
  let following: string | null = null;
  for (const key of Object.keys(data).reverse()) {
    if (inFile.has(key)) following = key;
    else if (!unchanged(key) && !(data[key] === "" && (before[key] === undefined || before[key] === null))) {
      const at = following ?? "";
      added.set(at, [dumpKey(key, data[key], lineBreak), ...(added.get(at) ?? [])]);
      expected[key] = data[key];
    }
  }
  let out = "";
  for (const entry of entries) {
    if (entry.key !== null) out += (added.get(entry.key) ?? []).join("");
    // Comments above a key stay, whatever becomes of the key.
    out += entry.pre;
    if (entry.key === null) continue;
    if (!has(data, entry.key)) {
      if (has(before, entry.key)) continue;
      // Not one of the kind's keys: as the file has it.
      out += entry.own;
      expected[entry.key] = entry.value;
    } else if (unchanged(entry.key)) {
      out += entry.own;
      expected[entry.key] = entry.value;
    } else {
      out += dumpKey(entry.key, data[entry.key], lineBreak);
      expected[entry.key] = data[entry.key];
    }
  }
  out += (added.get("") ?? []).join("");
  let reread: unknown;
  try {
    reread = out.trim() === "" ? {} : yaml.load(out);
  } catch {
    return null;
  }
  return sameValue(asText(reread), asText(expected)) ? out : null;
}

/** Dates as the text the readers make of them, so a value reads back the same whichever way it was written. */
function asText(value: unknown): unknown {
  return JSON.parse(JSON.stringify(value ?? {}));
}

/** The file text of a note read from `origin`, now `data` and `body`; null when it must be written anew. */
function patchedNote(origin: ReadOrigin, data: object, before: object, body: string): string | null {
  const layout: NoteLayout = origin.layout;
  const front = patchedFrontmatter(origin, plainRecord(data), plainRecord(before));
  if (front === null) return null;
  const text = body.replace(/\s+$/, "");
  const { lineBreak } = layout;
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
  return patchedNote(origin, data, before, body) ?? stringifyFrontmatter(data, body);
}
