// A quote as written: each line's ">" (with the indentation before it and the space after it) and the quote's inside,
// the lines without them (a container's inside).

import { joinLines, splitLines } from "./lines";
import type { QuoteSource } from "./sourceRecord";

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
