// Splits a note into its top-level blocks, each with the exact source range it was read from, and decides which of
// them the field can edit. What lies between blocks is either white space (kept as the separator) or text that
// produced no block of its own (link reference definitions), which is kept as a block of source text.

import type { Token } from "markdown-it";
import { type Line, isBlank, lineEnd, splitLines } from "./lines";
import { markdownReader } from "./markdownReader";

/** Why a block is kept as source text instead of being edited. */
export type SourceKind = "table" | "html" | "footnote" | "definitions" | "math" | "frontMatter" | "other";

export interface BlockSegment {
  /** Offsets of the block's source in the note, without the line break that ends it. */
  from: number;
  to: number;
  /** Null when the field edits the block; else why it is kept as written. */
  kept: SourceKind | null;
  /** The parser's tokens of the block (none for kept text that made no tokens). */
  tokens: Token[];
}

export interface ReadNote {
  text: string;
  blocks: BlockSegment[];
  /** The parser's environment after reading the whole note (link reference definitions). */
  env: Record<string, unknown>;
}

/** Block tokens the field can hold; anything else inside a block keeps the whole block as written. */
const EDITABLE_BLOCK_TOKENS = new Set([
  "paragraph_open",
  "paragraph_close",
  "heading_open",
  "heading_close",
  "bullet_list_open",
  "bullet_list_close",
  "ordered_list_open",
  "ordered_list_close",
  "list_item_open",
  "list_item_close",
  "blockquote_open",
  "blockquote_close",
  "fence",
  "code_block",
  "hr",
  "inline",
]);

/** The empty paragraph element the field writes for an empty line of its own. */
const EMPTY_PARAGRAPH = /^<p><\/p>\s*$/;

function keptKind(tokens: Token[]): SourceKind | null {
  const first = tokens[0];
  if (first.type === "html_block") return EMPTY_PARAGRAPH.test(first.content) ? null : "html";
  if (first.type === "paragraph_open") {
    const content = tokens[1]?.content ?? "";
    if (content.startsWith("$$")) return "math";
    if (/^\[\^[^\s\]]+\]:/.test(content)) return "footnote";
  }
  for (const token of tokens) {
    // The field's checklists are bullet lists: a numbered checklist has no form in it (it would be written back as
    // something else), so a block holding one is kept as written.
    if (token.type === "ordered_list_open" && (token.attrGet("class") ?? "").includes("contains-task-list")) return "other";
    if (EDITABLE_BLOCK_TOKENS.has(token.type)) continue;
    if (token.type === "html_block" && EMPTY_PARAGRAPH.test(token.content)) continue;
    if (token.type.startsWith("table_") || token.type.startsWith("thead_") || token.type.startsWith("tbody_")) return "table";
    if (token.type === "tr_open" || token.type === "th_open" || token.type === "td_open") return "table";
    return token.type === "html_block" ? "html" : "other";
  }
  return null;
}

/** Top-level token groups with the lines they cover. */
function tokenGroups(tokens: Token[]): { lines: [number, number]; tokens: Token[] }[] {
  const groups: { lines: [number, number]; tokens: Token[] }[] = [];
  for (let i = 0; i < tokens.length; i++) {
    const open = tokens[i];
    let end = i;
    if (open.nesting === 1) {
      for (let depth = 0; end < tokens.length; end++) {
        depth += tokens[end].nesting;
        if (depth === 0) break;
      }
    }
    if (open.map) groups.push({ lines: [open.map[0], open.map[1]], tokens: tokens.slice(i, end + 1) });
    i = end;
  }
  return groups;
}

/**
 * Front-matter-like fences inside a body: a line of three hyphens at the start or after a blank line, then lines of
 * `key: value` without a blank line, then a closing line of hyphens or dots. Read as markdown they would become a
 * rule and a heading; they are kept as written.
 */
function frontMatterFences(lines: Line[]): [number, number][] {
  const fences: [number, number][] = [];
  const count = lines.length;
  for (let line = 0; line < count; line++) {
    if (!/^---[ \t]*$/.test(lines[line].text)) continue;
    if (line > 0 && !isBlank(lines[line - 1].text)) continue;
    if (line + 1 >= count || !/^[A-Za-z0-9_][\w .-]*:(\s|$)/.test(lines[line + 1].text)) continue;
    let close = line + 2;
    while (close < count && !isBlank(lines[close].text) && !/^(---|\.\.\.)[ \t]*$/.test(lines[close].text)) close++;
    if (close < count && /^(---|\.\.\.)[ \t]*$/.test(lines[close].text)) {
      fences.push([line, close + 1]);
      line = close;
    }
  }
  return fences;
}

interface LineBlock {
  lines: [number, number];
  tokens: Token[];
  kept: SourceKind | null;
}

/** Blocks by line, with kept fences absorbing the blocks they overlap. */
function lineBlocks(lines: Line[], tokens: Token[]): LineBlock[] {
  const blocks: LineBlock[] = tokenGroups(tokens).map((g) => ({ lines: g.lines, tokens: g.tokens, kept: keptKind(g.tokens) }));
  for (const [from, to] of frontMatterFences(lines)) {
    const inside = blocks.filter((b) => b.lines[1] > from && b.lines[0] < to);
    const start = Math.min(from, ...inside.map((b) => b.lines[0]));
    const end = Math.max(to, ...inside.map((b) => b.lines[1]));
    const rest = blocks.filter((b) => !inside.includes(b));
    rest.push({ lines: [start, end], tokens: inside.flatMap((b) => b.tokens), kept: "frontMatter" });
    blocks.splice(0, blocks.length, ...rest.sort((a, b) => a.lines[0] - b.lines[0]));
  }
  return blocks;
}

/** Non-blank runs of lines between blocks: text the parser took in without making a block of it. */
function gapBlocks(lines: Line[], from: number, to: number): LineBlock[] {
  const kept: LineBlock[] = [];
  for (let line = from; line < to; line++) {
    if (isBlank(lines[line].text)) continue;
    let end = line + 1;
    while (end < to && !isBlank(lines[end].text)) end++;
    const kind: SourceKind = /^ {0,3}\[\^[^\s\]]+\]:/.test(lines[line].text) ? "footnote" : "definitions";
    kept.push({ lines: [line, end], tokens: [], kept: kind });
    line = end;
  }
  return kept;
}

/**
 * Reads a note into top-level blocks with their source ranges. `env` may carry link reference definitions from the
 * rest of the note when one block is read alone.
 */
export function readNote(text: string, env: Record<string, unknown> = {}): ReadNote {
  const tokens = markdownReader.parse(text, env);
  const lines = splitLines(text);
  const byLine = lineBlocks(lines, tokens);

  const all: LineBlock[] = [];
  let line = 0;
  for (const block of byLine) {
    all.push(...gapBlocks(lines, line, block.lines[0]), block);
    line = block.lines[1];
  }
  all.push(...gapBlocks(lines, line, lines.length));

  const blocks = all.map((block): BlockSegment => {
    let [first, end] = block.lines;
    // A block's lines may run on over blank lines that belong to the separator after it.
    while (end - 1 > first && isBlank(lines[end - 1].text)) end--;
    return { from: lines[first].start, to: lineEnd(lines[end - 1]), kept: block.kept, tokens: block.tokens };
  });
  return { text, blocks, env };
}
