// Blocks that hold other blocks behind a prefix on each line (a list item's marker and indentation, a quote's ">")
// are written by writing their inside like a little note and putting the prefixes back, line by line: a line that
// was there keeps its own prefix, a line that replaced one takes that one's, a new line the block's usual prefix.

import { diffArrays } from "diff";

export interface Line {
  text: string;
  /** The line break that ends it ("" for the last line). */
  end: string;
}

/** Lines as the parser counts them: any of CRLF, CR and LF ends a line. */
export function splitLines(text: string): Line[] {
  const lines: Line[] = [];
  const breaks = /\r\n?|\n/g;
  let at = 0;
  for (let m = breaks.exec(text); m; m = breaks.exec(text)) {
    lines.push({ text: text.slice(at, m.index), end: m[0] });
    at = m.index + m[0].length;
  }
  lines.push({ text: text.slice(at), end: "" });
  return lines;
}

export const joinLines = (lines: readonly Line[]) => lines.map((line) => line.text + line.end).join("");

/** The inside of a prefixed block as read: each line's prefix, and the lines without them. */
export interface PrefixedLines {
  prefixes: string[];
  insideText: string;
}

export interface NewPrefixes {
  /** The prefix of the first line, whatever stood there (a list item's marker). */
  first?: string;
  /** The prefix of a new line that holds text. */
  usual: string;
  /** The prefix of a new empty line. */
  blank: string;
  /**
   * A new line with text takes the indentation of the line above it when that line is indented at least as far as
   * `usual` (a list item whose nested lines are indented by tabs while its own continuation lines use spaces).
   */
  indentLikeAbove?: boolean;
}

/** The column after `text` when it starts at column `from`; a tab goes to the next multiple of four. */
export function columnAfter(text: string, from = 0): number {
  let column = from;
  for (const ch of text) column = ch === "\t" ? column + 4 - (column % 4) : column + 1;
  return column;
}

const isIndentation = (prefix: string) => /^[ \t]+$/.test(prefix);

/** The indentation of the line above for a new line (never a first line's marker), when `fresh` takes it. */
function indentationAbove(prefixes: readonly string[], fresh: NewPrefixes): string | undefined {
  const above = prefixes.length > 1 ? prefixes[prefixes.length - 1] : undefined;
  if (!fresh.indentLikeAbove || above === undefined || !isIndentation(above)) return undefined;
  return columnAfter(above) >= columnAfter(fresh.usual) ? above : undefined;
}

/** `inside`, the block's inside as written now, with the prefixes put back on its lines. */
export function withPrefixes(read: PrefixedLines, inside: string, fresh: NewPrefixes): string {
  const old = splitLines(read.insideText);
  const now = splitLines(inside);
  const prefixes: string[] = [];
  let oldIndex = 0;
  // The lines a run of new lines replaced: a text line takes the prefix of the text line it replaced (a lazy line's
  // none too), never an empty line's.
  let replaced: string[] = [];
  for (const change of diffArrays(
    old.map((line) => line.text),
    now.map((line) => line.text),
  )) {
    if (change.removed) {
      replaced = read.prefixes.slice(oldIndex, oldIndex + change.count!).filter((_, i) => old[oldIndex + i].text !== "");
      oldIndex += change.count!;
      continue;
    }
    for (const line of change.value) {
      if (!change.added) {
        // A first line's own prefix (a marker) belongs to the first line only.
        prefixes.push(oldIndex === 0 && prefixes.length > 0 && fresh.first !== undefined ? fresh.usual : read.prefixes[oldIndex]);
        oldIndex++;
      } else if (line === "") {
        prefixes.push(fresh.blank);
      } else {
        prefixes.push(replaced.shift() ?? indentationAbove(prefixes, fresh) ?? fresh.usual);
      }
    }
    if (!change.added) replaced = [];
  }
  if (fresh.first !== undefined) prefixes[0] = fresh.first;
  return now.map((line, i) => prefixes[i] + line.text + line.end).join("");
}
