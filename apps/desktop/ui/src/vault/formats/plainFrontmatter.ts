// Front matter made only of plain "key: value" lines, read without the YAML reader.
//
// Nearly every note's front matter is a handful of such lines (as the vault's own writer puts them down), and at
// tens of thousands of notes the general YAML reader is most of what opening a vault costs. This reader takes only
// a narrow form whose meaning is beyond doubt, and answers undefined for anything else, which then goes to the YAML
// reader: whatever it does answer is exactly what the YAML reader makes of the same text. The form:
//
//   key: value            a key of letters, digits, "_" or "-" starting with a letter or "_", one space, a value
//   key:                  followed by items "- value", each on its own line, all indented alike: a list
//                         (without items: null)
//
// where a value is a text in single quotes ('' standing for '), a text in double quotes without "\", "[]" or "{}",
// or a word of letters, digits, spaces and . , ( ) / + _ - that begins with a letter, ends with neither space nor
// a mark the YAML reader could read as more, and is none of the words YAML reads as true, false or null. Empty lines
// may stand between lines. Anything else (numbers, dates, comments, tabs, "\r", nesting, a key twice, ...) is not
// this form.

import type { FrontmatterRecord } from "./frontmatter";

const KEY_LINE = /^([A-Za-z_][A-Za-z0-9_-]*):(?: (.*))?$/;
const ITEM_LINE = /^( *)- (.*)$/;
const DOUBLE_QUOTED = /^"[^"\\]*"$/;
const QUOTES_DOUBLED = /^(?:[^']|'')*$/;
// The common words first: the ASCII pattern is the cheaper test, the other takes words in any script.
const ASCII_WORDS = /^[A-Za-z][A-Za-z0-9 .,()/+_-]*$/;
const PLAIN_WORDS = /^\p{L}[\p{L}\p{N} .,()/+_-]*$/u;
// A word may not end in a space (the reader trims it) or in a mark that could begin something more.
const NOT_LAST = " .,(/+_-";
// Characters the YAML reader refuses anywhere (and a byte-order mark, which it treats apart): left to it.
const UNREADABLE = /[\x00-\x08\x0B\x0C\x0E-\x1F\x7F-\x84\x86-\x9F\uFEFF\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?:[^\uD800-\uDBFF]|^)[\uDC00-\uDFFF]/;
// Plain words the YAML reader takes as something other than text.
const NOT_TEXT = new Set(["true", "True", "TRUE", "false", "False", "FALSE", "null", "Null", "NULL"]);

type PlainValue = string | null | [] | Record<string, never>;

/** One value of the form, or undefined when the text is not one. */
function plainValue(text: string): PlainValue | undefined {
  const first = text.charCodeAt(0);
  if (first === 0x27 /* ' */) {
    if (text.length < 2 || text.charCodeAt(text.length - 1) !== 0x27) return undefined;
    const inner = text.slice(1, -1);
    if (!inner.includes("'")) return inner;
    return QUOTES_DOUBLED.test(inner) ? inner.replaceAll("''", "'") : undefined;
  }
  if (first === 0x22 /* " */) return DOUBLE_QUOTED.test(text) ? text.slice(1, -1) : undefined;
  if (text === "[]") return [];
  if (text === "{}") return {};
  if (!(ASCII_WORDS.test(text) || PLAIN_WORDS.test(text))) return undefined;
  if (NOT_LAST.includes(text[text.length - 1]) || NOT_TEXT.has(text)) return undefined;
  return text;
}

/** The record of front matter in the plain form; undefined when the text is anything else. */
export function readPlainFrontmatter(yamlText: string): FrontmatterRecord | undefined {
  if (yamlText.includes("\r") || yamlText.includes("\t") || UNREADABLE.test(yamlText)) return undefined;
  const record: FrontmatterRecord = {};
  let keys = 0;
  // Lines are taken one at a time rather than split up front: this runs for every note of a vault.
  let at = 0;
  const nextLine = () => {
    let end = yamlText.indexOf("\n", at);
    if (end < 0) end = yamlText.length;
    const line = yamlText.slice(at, end);
    at = end + 1;
    return line;
  };
  while (at < yamlText.length) {
    const line = nextLine();
    if (line === "") continue;
    const keyed = KEY_LINE.exec(line);
    if (!keyed) return undefined;
    const key = keyed[1];
    if (key === "__proto__" || Object.prototype.hasOwnProperty.call(record, key)) return undefined;
    keys++;
    if (keyed[2] !== undefined) {
      const value = plainValue(keyed[2]);
      if (value === undefined) return undefined;
      record[key] = value;
      continue;
    }
    // A key without a value: the items below it, all with one indentation, or null when none follow. (A line
    // indented under the key that is not an item then fails as a key line.)
    const items: PlainValue[] = [];
    let indent: string | undefined;
    while (at < yamlText.length) {
      const before = at;
      const item = ITEM_LINE.exec(nextLine());
      if (!item) {
        at = before;
        break;
      }
      if (indent !== undefined && item[1] !== indent) return undefined;
      indent = item[1];
      const value = plainValue(item[2]);
      if (value === undefined) return undefined;
      items.push(value);
    }
    record[key] = items.length > 0 ? items : null;
  }
  return keys > 0 ? record : undefined;
}
