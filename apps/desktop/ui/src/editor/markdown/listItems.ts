// A list as written, item by item: each item's lines, its marker (indentation, bullet or number, spacing, checklist
// box) and the inside of the item with the marker and the item's indentation taken off every line (a container's
// inside, read as blocks on the item's first change).

import type { Node as PmNode } from "@tiptap/pm/model";
import type { Token } from "markdown-it";
import { type Line, columnAfter, isBlank, joinLines, lineEnd, splitLines } from "./lines";
import { markdownReader } from "./markdownReader";
import type { ItemMarker, ItemSource, ListSource } from "./sourceRecord";

const MARKER = /^([ \t]*)(?:([-*+])|(\d{1,9})([.)]))([ \t]*)/;
const BOX = /^\[[ xX]\][ \t]/;

/** The marker of a first line and how far in its inside starts; null when the line does not start an item. */
function markerOf(line: string, checklist: boolean): { marker: ItemMarker; inside: number; length: number } | null {
  const m = MARKER.exec(line);
  if (!m) return null;
  const [, indent, bullet, number, delimiter, spacing] = m;
  const beforeSpacing = columnAfter(indent + (bullet ?? number + delimiter));
  const spacingColumns = columnAfter(spacing, beforeSpacing) - beforeSpacing;
  // Five columns or more after the marker start indented code: the inside then begins one column in.
  if (spacingColumns > 4 || (spacing === "" && m[0].length < line.length)) return null;
  const rest = line.slice(m[0].length);
  const box = checklist ? (BOX.exec(rest)?.[0] ?? null) : "";
  if (box === null) return null;
  return {
    marker: { indent, bullet: bullet ?? delimiter, number, spacing, box },
    inside: spacing === "" ? beforeSpacing + 1 : beforeSpacing + spacingColumns,
    length: m[0].length + box.length,
  };
}

/** Takes up to `columns` columns of indentation off a line: what was taken and what is left. */
function dedent(line: string, columns: number): [string, string] {
  let column = 0;
  let at = 0;
  while (at < line.length && column < columns && (line[at] === " " || line[at] === "\t")) {
    column = columnAfter(line[at], column);
    at++;
  }
  return [line.slice(0, at), line.slice(at)];
}

/** The line range of each item of the one list the tokens hold, or null when they hold anything else. */
function itemLines(tokens: Token[]): [number, number][] | null {
  if (tokens.length === 0 || !["bullet_list_open", "ordered_list_open"].includes(tokens[0].type)) return null;
  const items: [number, number][] = [];
  let depth = 0;
  for (let i = 0; i < tokens.length; i++) {
    const token = tokens[i];
    if (depth === 1 && token.type === "list_item_open" && token.map) items.push([token.map[0], token.map[1]]);
    depth += token.nesting;
    if (depth === 0 && i !== tokens.length - 1) return null;
  }
  return items;
}

/**
 * The items of a list block as written (`source`, read as `node`), or null when its text and the items the field
 * read cannot be matched line by line (the list is then written as one block).
 */
export function readListSource(env: Record<string, unknown>, node: PmNode, source: string): ListSource | null {
  const tokens = markdownReader.parse(source, { ...env });
  const ranges = itemLines(tokens);
  if (!ranges || ranges.length !== node.childCount) return null;
  const lines = splitLines(source);
  const items: ItemSource[] = [];
  const separators: string[] = [];
  let previousEnd = 0;
  for (let i = 0; i < ranges.length; i++) {
    const item = node.child(i);
    let [first, end] = ranges[i];
    while (end - 1 > first && isBlank(lines[end - 1].text)) end--;
    if (first >= lines.length || end > lines.length) return null;
    const own = lines.slice(first, end);
    const itemEnd = lineEnd(lines[end - 1]);
    if (i > 0) separators.push(source.slice(previousEnd, lines[first].start));
    previousEnd = itemEnd;
    const read = markerOf(own[0].text, item.type.name === "taskItem");
    if (!read) return null;
    const prefixes = [own[0].text.slice(0, read.length)];
    const inside: Pick<Line, "text" | "end">[] = [{ text: own[0].text.slice(read.length), end: own[0].end }];
    let indentation: string | null = null;
    for (const line of own.slice(1)) {
      const [taken, rest] = isBlank(line.text) ? [line.text, ""] : dedent(line.text, read.inside);
      if (indentation === null && rest !== "" && columnAfter(taken) >= read.inside) indentation = taken;
      prefixes.push(taken);
      inside.push({ text: rest, end: line.end });
    }
    inside[inside.length - 1] = { ...inside[inside.length - 1], end: "" };
    items.push({
      node: item,
      source: source.slice(lines[first].start, itemEnd),
      marker: read.marker,
      prefixes,
      insideText: joinLines(inside),
      indentation: indentation ?? " ".repeat(read.inside),
    });
  }
  const numbers = items.map((item) => (item.marker.number === undefined ? NaN : Number(item.marker.number)));
  const counted = numbers.every((n, i) => !Number.isNaN(n) && n === numbers[0] + i);
  return { items, separators, counted };
}
