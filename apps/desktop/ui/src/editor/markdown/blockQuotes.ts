// A quote as written: each line's ">" (with the indentation before it and the space after it) and the quote's
// inside, read as blocks of its own. A changed quote (a callout whose paragraph was split, a list inside it) writes
// its inside like a little note and gets each line's own ">" back, so its untouched lines stay byte for byte.

import type { Editor } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";
import { type PrefixedLines, joinLines, splitLines, withPrefixes } from "./linePrefixes";
import { readSequence } from "./readDoc";
import type { ReadBlock, ReadSequence } from "./sourceRecord";
import type { NewSeparator, WriteContext } from "./writeBlocks";

type SequenceWriter = (context: WriteContext, sequence: ReadSequence, nodes: readonly PmNode[], fresh: NewSeparator) => string;

export interface QuoteSource extends PrefixedLines {
  /** The prefix of the quote's lines, and of its empty lines. */
  usual: string;
  blank: string;
  /** The inside read as blocks, made on the quote's first change; null when they are not the quote's. */
  inside?: ReadSequence | null;
}

/** Up to three spaces, ">" and one space: what a quote's line gives up to its inside (lazy lines give nothing). */
const QUOTE_MARK = /^ {0,3}> ?/;

function mostCommon(values: string[], fallback: string): string {
  const counts = new Map<string, number>();
  for (const value of values) counts.set(value, (counts.get(value) ?? 0) + 1);
  let best = fallback;
  let count = 0;
  for (const [value, n] of counts) if (n > count) [best, count] = [value, n];
  return best;
}

export function readQuoteSource(source: string): QuoteSource {
  const prefixes: string[] = [];
  const inside = splitLines(source).map((line) => {
    const prefix = QUOTE_MARK.exec(line.text)?.[0] ?? "";
    prefixes.push(prefix);
    return { text: line.text.slice(prefix.length), end: line.end };
  });
  const marked = prefixes.filter((prefix, i) => prefix !== "" && inside[i].text !== "");
  const usual = mostCommon(marked, "> ");
  const blank = mostCommon(prefixes.filter((prefix, i) => prefix !== "" && inside[i].text === ""), usual.trimEnd());
  return { prefixes, insideText: joinLines(inside), usual, blank };
}

function readInside(editor: Editor, env: Record<string, unknown>, quote: QuoteSource, node: PmNode): ReadSequence | null {
  if (quote.inside !== undefined) return quote.inside;
  const { sequence } = readSequence(editor, quote.insideText, { ...env });
  const children: PmNode[] = [];
  node.forEach((child) => children.push(child));
  const same = sequence.blocks.length === children.length && sequence.blocks.every((block, i) => block.node.eq(children[i]));
  quote.inside = same ? sequence : null;
  return quote.inside;
}

export const isQuoteNode = (node: PmNode) => node.type.name === "blockquote";

/** The quote written with its inside as a little note, or null when its inside as written is not known. */
export function writeQuote(context: WriteContext, read: ReadBlock, node: PmNode, write: SequenceWriter): string | null {
  read.quote ??= readQuoteSource(read.source);
  const inside = readInside(context.editor, context.env, read.quote, read.node);
  if (!inside) return null;
  const children: PmNode[] = [];
  node.forEach((child) => children.push(child));
  const text = write(context, inside, children, () => "\n\n");
  return withPrefixes(read.quote, text, { usual: read.quote.usual, blank: read.quote.blank });
}
