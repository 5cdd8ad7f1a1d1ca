// Inline pieces the field cannot hold are turned into one `source_inline` token each, which the field shows as its
// source text and writes back unchanged: images, inline HTML (except the field's own highlight and underline tags),
// links whose address the field does not open or whose text holds more than formatted text, emphasis around code
// (the field's code takes no other mark), footnote references, links and embeds between double
// brackets, and other bracketed text (which the field would write with escapes).

import type MarkdownIt from "markdown-it";
import type { StateCore, StateInline, Token } from "markdown-it";
import { openableUrl } from "../externalLinks";
import { inlineSource, markerOffset } from "./inlineSource";

export const SOURCE_INLINE = "source_inline";

/** Tags the field reads as its own marks (highlight, underline) when they come in matching pairs. */
const HELD_TAGS = new Set(["mark", "u"]);

/** Tokens a link may hold and still be edited as a link: formatted text only. */
const LINK_TEXT_TOKENS = new Set(["text", "text_special", "softbreak", "em_open", "em_close", "strong_open", "strong_close", "s_open", "s_close"]);

/** Tokens that may stand between an HTML tag and its closing tag for the pair to be kept as one piece. */
const PLAIN_TOKENS = new Set(["text", "text_special", "softbreak"]);

function sourceToken(state: StateCore, source: string, level: number): Token {
  const token = new state.Token(SOURCE_INLINE, "", 0);
  token.content = source;
  token.level = level;
  return token;
}

function tagOf(html: string): { name: string; closing: boolean; selfClosing: boolean } | null {
  const match = /^<(\/?)([A-Za-z][A-Za-z0-9-]*)/.exec(html);
  return match ? { name: match[2].toLowerCase(), closing: match[1] === "/", selfClosing: html.endsWith("/>") } : null;
}

/** The index of the token closing the link opened at `open`. */
function linkClose(children: Token[], open: number): number {
  for (let i = open + 1; i < children.length; i++) if (children[i].type === "link_close") return i;
  return -1;
}

function linkIsHeld(children: Token[], open: number, close: number): boolean {
  if (!openableUrl(children[open].attrGet("href"))) return false;
  const inner = children.slice(open + 1, close);
  return inner.every((t) => LINK_TEXT_TOKENS.has(t.type)) && inner.some((t) => t.type === "text" && t.content !== "");
}

/** The index of the matching closing tag after `open` with only plain text between, or -1. */
function plainClosingTag(children: Token[], open: number, name: string): number {
  for (let i = open + 1; i < children.length; i++) {
    const token = children[i];
    if (token.type === "html_inline") {
      const tag = tagOf(token.content);
      return tag?.closing && tag.name === name && inlineSource(token) !== undefined ? i : -1;
    }
    if (!PLAIN_TOKENS.has(token.type)) return -1;
  }
  return -1;
}

/** A held tag counts only with its partner: an opening tag with a later closing one, or the other way round. */
function heldPairs(children: Token[]): Set<number> {
  const held = new Set<number>();
  const open = new Map<string, number[]>();
  children.forEach((token, i) => {
    if (token.type !== "html_inline" || inlineSource(token) === undefined) return;
    const tag = tagOf(token.content);
    if (!tag || !HELD_TAGS.has(tag.name) || token.content !== (tag.closing ? `</${tag.name}>` : `<${tag.name}>`)) return;
    const stack = open.get(tag.name) ?? [];
    if (!tag.closing) stack.push(i);
    else if (stack.length > 0) {
      held.add(stack.pop()!);
      held.add(i);
    }
    open.set(tag.name, stack);
  });
  return held;
}

const EMPHASIS_OPENINGS = new Set(["strong_open", "em_open", "s_open"]);

/** The index of the token closing the emphasis opened at `open`. */
function emphasisClose(children: Token[], open: number): number {
  const closing = children[open].type.replace("_open", "_close");
  let depth = 0;
  for (let i = open; i < children.length; i++) {
    if (children[i].type === children[open].type) depth++;
    else if (children[i].type === closing && --depth === 0) return i;
  }
  return -1;
}

/**
 * The source of an emphasis (from `open` to `close`) that holds inline code, or undefined. The field's code takes no
 * other mark, so such emphasis would be lost; it is kept as written instead.
 */
function emphasisAroundCode(children: Token[], open: number, close: number, src: string): string | undefined {
  if (!children.slice(open + 1, close).some((t) => t.type === "code_inline")) return undefined;
  const opening = children[open];
  const at = markerOffset(opening);
  const closeAt = markerOffset(children[close]);
  const markup = opening.markup;
  if (at === undefined || closeAt === undefined || !markup) return undefined;
  // Strike-through marks one token per "~~"; emphasis one per character, its opening token the last of its run.
  const start = opening.type === "s_open" ? at : at - markup.length + 1;
  const end = closeAt + markup.length;
  const piece = src.slice(start, end);
  return start >= 0 && piece.startsWith(markup) && piece.endsWith(markup) ? piece : undefined;
}

function keepInlineChildren(state: StateCore, children: Token[], src: string): Token[] {
  const held = heldPairs(children);
  const out: Token[] = [];
  for (let i = 0; i < children.length; i++) {
    const token = children[i];
    if (EMPHASIS_OPENINGS.has(token.type)) {
      const close = emphasisClose(children, i);
      const piece = close > i ? emphasisAroundCode(children, i, close, src) : undefined;
      if (piece !== undefined) {
        out.push(sourceToken(state, piece, token.level));
        i = close;
        continue;
      }
    }
    const source = inlineSource(token);
    if (token.type === "link_open" && source !== undefined) {
      const close = linkClose(children, i);
      if (close > i && !linkIsHeld(children, i, close)) {
        out.push(sourceToken(state, source, token.level));
        i = close;
        continue;
      }
    } else if (token.type === "image" && source !== undefined) {
      out.push(sourceToken(state, source, token.level));
      continue;
    } else if (token.type === "html_inline" && source !== undefined && !held.has(i)) {
      const tag = tagOf(token.content);
      const close = tag && !tag.closing && !tag.selfClosing ? plainClosingTag(children, i, tag.name) : -1;
      if (close > i) {
        out.push(sourceToken(state, children.slice(i, close + 1).map((t) => inlineSource(t) ?? rawText(t)).join(""), token.level));
        i = close;
      } else out.push(sourceToken(state, source, token.level));
      continue;
    }
    out.push(token);
  }
  return out;
}

/** The source of plain text between a tag pair: its text, an escape or entity as written, a soft break as the line break it was. */
function rawText(token: Token): string {
  if (token.type === "softbreak") return "\n";
  return token.type === "text_special" ? token.markup : token.content;
}

function keepInline(state: StateCore): void {
  for (const token of state.tokens) {
    if (token.type === "inline" && token.children) token.children = keepInlineChildren(state, token.children, token.content);
  }
}

/** `[^label]`: a footnote reference, kept as written. */
function footnoteReference(state: StateInline, silent: boolean): boolean {
  const { src, pos } = state;
  if (src.charCodeAt(pos) !== 0x5b /* [ */ || src.charCodeAt(pos + 1) !== 0x5e /* ^ */) return false;
  const match = /^\[\^[^\s\]]+\]/.exec(src.slice(pos, state.posMax));
  if (!match || src.charCodeAt(pos + match[0].length) === 0x3a /* : */) return false;
  if (!silent) state.push(SOURCE_INLINE, "", 0).content = match[0];
  state.pos += match[0].length;
  return true;
}

/** `[[page]]`, `[[page|text]]`, `![[file]]`: a link or embed between double brackets, on one line. */
const DOUBLE_BRACKETS = /^!?\[\[[^\n]*?\]\]/;

function doubleBrackets(state: StateInline, silent: boolean): boolean {
  const { src, pos } = state;
  const first = src.charCodeAt(pos);
  if (first !== 0x5b /* [ */ && first !== 0x21 /* ! */) return false;
  const match = DOUBLE_BRACKETS.exec(src.slice(pos, state.posMax));
  if (!match || match[0].replace(/^!/, "").length <= 4) return false;
  if (!silent) state.push(SOURCE_INLINE, "", 0).content = match[0];
  state.pos += match[0].length;
  return true;
}

/** A checklist box at the start of an item's text, which the checklist reading takes; left to it. */
const CHECKLIST_BOX = /^\[[ xX]\][ \t]/;

/**
 * `[text]` that made no link: bracketed text (a callout's `[!note]`, an option list's `[--all]`, a box `[ ]` inside a
 * line) kept as written, on one line, brackets balanced. Runs after the link and image rules, so it sees only what
 * they left.
 */
function bracketedText(state: StateInline, silent: boolean): boolean {
  const { src, pos, posMax } = state;
  if (src.charCodeAt(pos) !== 0x5b /* [ */) return false;
  if (pos === 0 && CHECKLIST_BOX.test(src)) return false;
  let depth = 0;
  let end = -1;
  for (let i = pos; i < posMax; i++) {
    const code = src.charCodeAt(i);
    if (code === 0x0a) return false;
    if (code === 0x5c /* \ */) {
      i++;
      continue;
    }
    if (code === 0x5b) depth++;
    else if (code === 0x5d /* ] */ && --depth === 0) {
      end = i + 1;
      break;
    }
  }
  if (end === -1) return false;
  if (!silent) state.push(SOURCE_INLINE, "", 0).content = src.slice(pos, end);
  state.pos = end;
  return true;
}

export function keptInlinePlugin(md: MarkdownIt): void {
  md.inline.ruler.before("link", "footnote_reference", footnoteReference);
  md.inline.ruler.before("link", "double_brackets", doubleBrackets);
  md.inline.ruler.push("bracketed_text", bracketedText);
  // Right after the inline parse: the markers' offsets are those of the text it read, which the checklist reading
  // then shortens by the box.
  md.core.ruler.after("inline", "kept_inline", keepInline);
}
