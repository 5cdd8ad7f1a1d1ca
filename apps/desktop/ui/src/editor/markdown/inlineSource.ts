// Records the exact source text of the inline pieces that may have to be kept as written (links, images, inline
// HTML), and where each emphasis and strike-through marker stood. The parser's inline tokens carry no positions, so
// each of those rules is wrapped: what it consumed is the text between the position before and after it ran.

import type MarkdownIt from "markdown-it";
import type { StateInline, Token } from "markdown-it";

const RECORDED_RULES = ["link", "image", "autolink", "html_inline"];
const RECORDED_TOKENS = new Set(["link_open", "image", "html_inline"]);
/** Rules that put down one text token per marker (later turned into opening and closing tokens). */
const MARKER_RULES = ["emphasis", "strikethrough"];

type InlineRule = (state: StateInline, silent: boolean) => boolean;

/** The source text an inline token was read from, when its rule recorded one. */
export function inlineSource(token: Token): string | undefined {
  const meta = token.meta as { source?: string } | null;
  return typeof meta?.source === "string" ? meta.source : undefined;
}

function recording(rule: InlineRule): InlineRule {
  return (state, silent) => {
    const start = state.pos;
    const count = state.tokens.length;
    const matched = rule(state, silent);
    if (matched && !silent) {
      // A rule may first flush pending text as a token of its own; the piece is the first token it made itself.
      const token = state.tokens.slice(count).find((t) => RECORDED_TOKENS.has(t.type));
      if (token) token.meta = { ...(token.meta ?? {}), source: state.src.slice(start, state.pos) };
    }
    return matched;
  };
}

/** Where a marker token (an emphasis or strike-through marker) stood in the inline source, when recorded. */
export function markerOffset(token: Token): number | undefined {
  const meta = token.meta as { at?: number } | null;
  return typeof meta?.at === "number" ? meta.at : undefined;
}

function recordingMarkers(rule: InlineRule): InlineRule {
  return (state, silent) => {
    let at = state.pos;
    const count = state.tokens.length;
    // Text waiting to become a token is put down first, as a token of its own.
    const flushed = state.pending === "" ? 0 : 1;
    const matched = rule(state, silent);
    if (matched && !silent) {
      for (const token of state.tokens.slice(count + flushed)) {
        token.meta = { ...(token.meta ?? {}), at };
        at += token.content.length;
      }
    }
    return matched;
  };
}

export function inlineSourcePlugin(md: MarkdownIt): void {
  const rules = (md.inline.ruler as unknown as { __rules__: { name: string; fn: InlineRule }[] }).__rules__;
  for (const name of RECORDED_RULES) {
    const rule = rules.find((r) => r.name === name);
    if (rule) md.inline.ruler.at(name, recording(rule.fn));
  }
  for (const name of MARKER_RULES) {
    const rule = rules.find((r) => r.name === name);
    if (rule) md.inline.ruler.at(name, recordingMarkers(rule.fn));
  }
}
