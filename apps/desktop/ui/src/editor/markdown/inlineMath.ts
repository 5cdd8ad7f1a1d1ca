// `$…$` and `$$…$$`: inline math, kept as written. Math is found only once the rest of the line is read: inside one
// run of plain text, so a piece never spans a code span, emphasis, a link or a line break, and a `$` inside code
// or escaped (`\$`) is never one of its ends. Like the common math extensions, an opening `$` is followed by a
// non-space and a closing one is preceded by a non-space and not followed by a digit, so prices stay text.

import type MarkdownIt from "markdown-it";
import type { StateInline, Token } from "markdown-it";
import { SOURCE_INLINE } from "./keptInline";

const isSpace = (char: string | undefined) => char === " " || char === "\t" || char === "\n";
const isDigit = (char: string | undefined) => char !== undefined && char >= "0" && char <= "9";

/** A run of plain text as written: its source and, per character, whether it stands as written (no escape or entity). */
interface TextRun {
  source: string;
  literal: boolean[];
}

function textRun(tokens: readonly Token[]): TextRun {
  let source = "";
  const literal: boolean[] = [];
  for (const token of tokens) {
    // An escape or entity stands for other text in the source: its markup is what was written.
    const written = token.type === "text" ? token.content : token.markup;
    source += written;
    for (let i = 0; i < written.length; i++) literal.push(token.type === "text");
  }
  return { source, literal };
}

/** The [start, end) ranges of math in the run. */
function mathRanges({ source, literal }: TextRun): [number, number][] {
  const ranges: [number, number][] = [];
  const fenceAt = (at: number, fence: string) => source.startsWith(fence, at) && literal.slice(at, at + fence.length).every(Boolean);
  for (let pos = 0; pos < source.length; pos++) {
    if (!fenceAt(pos, "$")) continue;
    const fence = fenceAt(pos, "$$") ? "$$" : "$";
    const start = pos + fence.length;
    if (start >= source.length || isSpace(source[start])) continue;
    let close = -1;
    for (let at = source.indexOf(fence, start); at !== -1; at = source.indexOf(fence, at + 1)) {
      if (at > start && fenceAt(at, fence) && !isSpace(source[at - 1]) && !isDigit(source[at + fence.length])) {
        close = at;
        break;
      }
    }
    if (close === -1) continue;
    ranges.push([pos, close + fence.length]);
    pos = close + fence.length - 1;
  }
  return ranges;
}

/** The run's tokens with its math taken out as kept pieces. */
function withMath(state: StateInline, run: Token[]): Token[] {
  const text = textRun(run);
  const ranges = mathRanges(text);
  if (ranges.length === 0) return run;
  const out: Token[] = [];
  // Text between pieces is plain text again: its escapes and entities as tokens of their own, split where a piece
  // starts or ends (which happens only inside plain text).
  let offset = 0;
  let next = 0;
  const pushPart = (token: Token, from: number, to: number) => {
    if (from >= to) return;
    if (token.type !== "text" || (from === 0 && to === token.content.length)) out.push(token);
    else {
      const part = new state.Token("text", "", 0);
      part.content = token.content.slice(from, to);
      part.level = token.level;
      out.push(part);
    }
  };
  for (const token of run) {
    const written = token.type === "text" ? token.content.length : token.markup.length;
    let from = 0;
    while (from < written) {
      const at = offset + from;
      const range = ranges[next];
      if (range && at >= range[0]) {
        if (at === range[0]) {
          const piece = new state.Token(SOURCE_INLINE, "", 0);
          piece.content = text.source.slice(range[0], range[1]);
          piece.level = token.level;
          out.push(piece);
        }
        const end = Math.min(written, range[1] - offset);
        from = end;
        if (offset + end >= range[1]) next++;
        continue;
      }
      const to = range ? Math.min(written, range[0] - offset) : written;
      pushPart(token, from, to);
      from = to;
    }
    offset += written;
  }
  return out;
}

const inRun = (token: Token) => token.type === "text" || token.type === "text_special";

function inlineMath(state: StateInline): boolean {
  const tokens = state.tokens;
  const out: Token[] = [];
  for (let i = 0; i < tokens.length; ) {
    if (!inRun(tokens[i])) {
      out.push(tokens[i++]);
      continue;
    }
    let end = i;
    while (end < tokens.length && inRun(tokens[end])) end++;
    out.push(...withMath(state, tokens.slice(i, end)));
    i = end;
  }
  // The tokens are the inline token's own children: changed in place.
  tokens.splice(0, tokens.length, ...out);
  return false;
}

export function inlineMathPlugin(md: MarkdownIt): void {
  // After emphasis is paired and text merged, before escapes become text.
  md.inline.ruler2.after("fragments_join", "inline_math", inlineMath);
}
