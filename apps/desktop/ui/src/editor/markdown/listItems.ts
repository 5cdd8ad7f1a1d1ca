// A list as written, item by item: each item's lines, its marker (indentation, bullet or number, spacing, checklist
// box) and the inside of the item with the marker and the item's indentation taken off every line, read as blocks of
// its own. A changed list is then written item by item: untouched items keep their lines byte for byte, and a
// changed item writes its inside like a little note and puts each line's own indentation back.

import type { Editor } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";
import type { Token } from "markdown-it";
import { markdownReader } from "./markdownReader";
import { readSequence } from "./readDoc";
import { type Line, type PrefixedLines, columnAfter, joinLines, splitLines } from "./linePrefixes";
import type { ReadSequence } from "./sourceRecord";

/** The marker of an item's first line: `indent` + `bullet` (or `number` + `bullet` for ")" and ".") + `spacing` + `box`. */
export interface ItemMarker {
  indent: string;
  /** "-", "*" or "+"; the delimiter "." or ")" of a numbered item. */
  bullet: string;
  /** The number as written, for a numbered item. */
  number?: string;
  spacing: string;
  /** A checklist box with the space after it ("[ ] ", "[x]\t"), or empty. */
  box: string;
}

/** An item as written: `prefixes` are what each line gave up to the inside (the marker, then indentation). */
export interface ItemSource extends PrefixedLines {
  node: PmNode;
  source: string;
  marker: ItemMarker;
  /** The inside read as blocks, made on the item's first change (`readInside`); null when they are not the item's. */
  inside?: ReadSequence | null;
  /** The indentation a new line of the item takes. */
  indentation: string;
}

export interface ListSource {
  items: ItemSource[];
  /** What stands between two items: a line break, or more for a loose list. */
  separators: string[];
  /** The items are numbered one after another, so numbers follow an item added or removed. */
  counted: boolean;
}

const MARKER = /^([ \t]*)(?:([-*+])|(\d{1,9})([.)]))([ \t]*)/;
const BOX = /^\[[ xX]\][ \t]/;

const isBlank = (text: string) => /^[ \t]*$/.test(text);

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

function sameNodes(a: readonly PmNode[], b: readonly PmNode[]): boolean {
  return a.length === b.length && a.every((node, i) => node.eq(b[i]));
}

/**
 * The inside of an item read as blocks, or null when they are not the blocks the field holds in the item (the item
 * is then written with its list as one block).
 */
export function readInside(editor: Editor, env: Record<string, unknown>, item: ItemSource): ReadSequence | null {
  if (item.inside !== undefined) return item.inside;
  const { sequence } = readSequence(editor, item.insideText, { ...env });
  const children: PmNode[] = [];
  item.node.forEach((child) => children.push(child));
  item.inside = sameNodes(sequence.blocks.map((b) => b.node), children) ? sequence : null;
  return item.inside;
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
  const starts: number[] = [];
  lines.reduce((at, line) => (starts.push(at), at + line.text.length + line.end.length), 0);
  const items: ItemSource[] = [];
  const separators: string[] = [];
  let previousEnd = 0;
  for (let i = 0; i < ranges.length; i++) {
    const item = node.child(i);
    let [first, end] = ranges[i];
    while (end - 1 > first && isBlank(lines[end - 1].text)) end--;
    if (first >= lines.length || end > lines.length) return null;
    const own = lines.slice(first, end);
    const itemEnd = starts[end - 1] + lines[end - 1].text.length;
    if (i > 0) separators.push(source.slice(previousEnd, starts[first]));
    previousEnd = itemEnd;
    const read = markerOf(own[0].text, item.type.name === "taskItem");
    if (!read) return null;
    const prefixes = [own[0].text.slice(0, read.length)];
    const inside: Line[] = [{ text: own[0].text.slice(read.length), end: own[0].end }];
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
      source: source.slice(starts[first], itemEnd),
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
