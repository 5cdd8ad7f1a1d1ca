// Markdown files with YAML front matter: the one file form of every vault note and content file.

import yaml from "js-yaml";
import { readPlainFrontmatter } from "./plainFrontmatter";
import { expandedSize, expansionLimit } from "./aliasBudget";

export type FrontmatterRecord = Record<string, unknown>;

export interface ParsedNote {
  data: FrontmatterRecord;
  body: string;
}

/**
 * A date from YAML as text: "YYYY-MM-DD" when it falls on midnight UTC, else the full ISO time. Hand-edited files
 * hold unquoted dates, and the rest of the interface (and every writer) expects text, never a Date object.
 */
function dateAsText(date: Date): string {
  if (Number.isNaN(date.getTime())) return "";
  const iso = date.toISOString();
  return iso.endsWith("T00:00:00.000Z") ? iso.slice(0, 10) : iso;
}

/**
 * The value with every date turned into text. A list or record named in several places (through aliases) is copied
 * once and stays shared: what the reader made in proportion to the text stays so, rather than growing into a copy
 * for every place that names it.
 */
function datesAsText(value: unknown, copies = new Map<object, unknown>()): unknown {
  if (value instanceof Date) return dateAsText(value);
  if (value === null || typeof value !== "object") return value;
  const copied = copies.get(value);
  if (copied !== undefined) return copied;
  if (Array.isArray(value)) {
    const out: unknown[] = [];
    copies.set(value, out);
    for (const inner of value) out.push(datesAsText(inner, copies));
    return out;
  }
  const out: FrontmatterRecord = {};
  copies.set(value, out);
  for (const [key, inner] of Object.entries(value)) out[key] = datesAsText(inner, copies);
  return out;
}

function isRecord(value: unknown): value is FrontmatterRecord {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

/** Why front matter read with aliases is refused, or undefined when it fits once expanded. */
function aliasRefusal(loaded: unknown, textLength: number): string | undefined {
  const limit = expansionLimit(textLength);
  const size = expandedSize(loaded, limit);
  if (size === "holds itself") return "an alias names a value that holds it";
  if (size === "too large") {
    return `its aliases (*name) expand it too far, past ${limit.toLocaleString("en-US")} values and characters from ${textLength.toLocaleString("en-US")} characters of its own`;
  }
  return undefined;
}

const OPENING = /^---[ \t]*\r?\n/;

/**
 * The text without its leading empty (or blank) lines. The first line that holds text keeps its indentation: a body
 * field may begin with a line indented on purpose (a heading-like line kept out of the section split).
 */
function withoutLeadingBlankLines(text: string): string {
  return text.replace(/^(?:[ \t]*\r?\n)+/, "").replace(/^[ \t]+$/, "");
}

/** A file split by `readFrontmatter`; `error` says why its front matter did not parse (absent when it did). */
export interface ReadFrontmatter extends ParsedNote {
  /** Whether the file opens with a closed "---" block at all. */
  hasFrontmatter: boolean;
  error?: string;
  /** The YAML reader's own failure, when there was one. */
  cause?: unknown;
}

/** A YAML failure in one line: its reason and where, without the excerpt the reader adds. */
function yamlFailure(e: unknown): string {
  const failure = e as { reason?: unknown; mark?: { line?: unknown } };
  if (typeof failure?.reason === "string") {
    const line = typeof failure.mark?.line === "number" ? ` (line ${failure.mark.line + 2} of the file)` : "";
    return `${failure.reason}${line}`;
  }
  return (e instanceof Error ? e.message : String(e)).split("\n")[0];
}

/**
 * `parseFrontmatter` without the console: front matter that does not parse gives an empty record, the whole text as
 * body and the reason in `error`. Never throws.
 */
export function readFrontmatter(text: string): ReadFrontmatter {
  const opening = OPENING.exec(text);
  if (!opening) return { data: {}, body: withoutLeadingBlankLines(text), hasFrontmatter: false };
  const rest = text.slice(opening[0].length);
  const close = /^---[ \t]*(\r?\n|$)/m.exec(rest);
  if (!close) return { data: {}, body: withoutLeadingBlankLines(text), hasFrontmatter: false };
  const yamlText = rest.slice(0, close.index);
  const body = withoutLeadingBlankLines(rest.slice(close.index + close[0].length));
  let loaded: unknown;
  try {
    // Most front matter is plain "key: value" lines, read far faster without the YAML reader; they hold texts
    // only, no dates to turn into text.
    const plain = readPlainFrontmatter(yamlText);
    if (plain !== undefined) return { data: plain, body, hasFrontmatter: true };
    loaded = yaml.load(yamlText);
    // Aliases are shared by the reader but copied by every walk after it: front matter that would expand past a
    // bound is refused here, before anything walks it.
    const refusal = aliasRefusal(loaded, yamlText.length);
    if (refusal !== undefined) return { data: {}, body: text, hasFrontmatter: true, error: refusal, cause: refusal };
  } catch (e) {
    return { data: {}, body: text, hasFrontmatter: true, error: yamlFailure(e), cause: e };
  }
  const data = datesAsText(loaded);
  return { data: isRecord(data) ? data : {}, body, hasFrontmatter: true };
}

/**
 * Splits a file into its front matter record and its body (leading empty lines removed). A file that does not open
 * with a "---" line (or never closes it) has an empty record and its whole text as body. Front matter that does
 * not parse logs "Failed to parse frontmatter:" and gives an empty record with the whole text as body. Never throws.
 */
export function parseFrontmatter(text: string): ParsedNote {
  const { data, body, error, cause } = readFrontmatter(text);
  if (error !== undefined) console.warn("Failed to parse frontmatter:", cause);
  return { data, body };
}

/**
 * The file text of a record and a body: "---", the YAML dump of the record reduced to plain JSON values (undefined
 * keys dropped, dates as ISO text), "---", then an empty line and the body when it is not empty, and a final newline.
 * A record without keys gives no front matter block.
 */
export function stringifyFrontmatter(data: object, body: string): string {
  const plain = JSON.parse(JSON.stringify(data ?? {})) as FrontmatterRecord;
  // The dump ends in one newline. It is not trimmed further: a last value kept as a block with trailing blanks or
  // newlines ("|+") would lose them.
  const dump = yaml.dump(plain);
  const head = Object.keys(plain).length === 0 ? "" : `---\n${dump.endsWith("\n") ? dump : `${dump}\n`}---\n`;
  const lead = body ? "\n" : "";
  const end = body.endsWith("\n") ? "" : "\n";
  return head + lead + body + end;
}
