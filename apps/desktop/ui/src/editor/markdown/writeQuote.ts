// Writes a changed quote (a callout whose paragraph was split, a list inside it) through its inside: the inside is
// written like a little note and each line gets its own ">" back, so its untouched lines stay byte for byte.

import type { Node as PmNode } from "@tiptap/pm/model";
import { withPrefixes, writeInside } from "./containerInside";
import { readQuoteSource } from "./quoteLines";
import { betweenBlocks } from "./separators";
import type { ReadBlock } from "./sourceRecord";
import type { SequenceWriter, WriteContext } from "./writeContext";

/** The quote written with its inside as a little note, or null when its inside as written is not known. */
export function writeQuote(context: WriteContext, read: ReadBlock, node: PmNode, write: SequenceWriter): string | null {
  read.quote ??= readQuoteSource(read.source);
  const inside = writeInside(context, read.quote, read.node, node, betweenBlocks, write);
  return inside === null ? null : withPrefixes(read.quote, inside, { usual: read.quote.usual, blank: read.quote.blank });
}
