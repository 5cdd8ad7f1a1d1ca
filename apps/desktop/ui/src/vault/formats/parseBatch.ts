// What a parse worker is asked and answers: the texts of one batch of a note folder's files, and their parses
// without marks. Both go column by column: a message of a few flat lists crosses between threads faster than one
// of thousands of small records, and the page builds the records back faster than it would take them apart. A
// file's layout does not come back: the page still holds the text and takes it from there for less than its
// pieces cost to cross.

import type { NoteFolderKind } from "./noteFiles";
import { noteLayout, type NoteLayout } from "./noteLayout";
import { noteReader } from "./noteReaders";
import { parseNotePlainly, type PlainNoteParse, type ReadText } from "./noteParse";

export interface ParseRequest {
  id: number;
  kind: NoteFolderKind;
  /** The time a capture's age is counted to. */
  now: number;
  /** Why a file the reader answers null for is left out (see `parseNotePlainly`). */
  nullReason?: string;
  texts: string[];
  whole: boolean[];
  sizes: number[];
  notUtf8: (string | null)[];
}

/**
 * One entry per text: its item (null when it gave none), why it is left out (null when it is not), its version,
 * what its aliases count against the vault's load (0 for nearly every item), and whether its item has a layout
 * (it was made from a whole file).
 */
export interface ParseAnswer {
  id: number;
  items: (object | null)[];
  reasons: (string | null)[];
  versions: (string | null)[];
  aliasCharges: number[];
  hasLayout: boolean[];
}

/** The request to parse `reads` as `kind`'s files. */
export function parseRequest(id: number, kind: NoteFolderKind, now: number, nullReason: string | undefined, reads: readonly ReadText[]): ParseRequest {
  return {
    id,
    kind,
    now,
    nullReason,
    texts: reads.map((read) => read.text),
    whole: reads.map((read) => read.whole),
    sizes: reads.map((read) => read.size),
    notUtf8: reads.map((read) => read.not_utf8 ?? null),
  };
}

export function parseBatch(request: ParseRequest): ParseAnswer {
  const reader = noteReader(request.kind, request.now);
  const answer: ParseAnswer = {
    id: request.id,
    items: [],
    reasons: [],
    versions: [],
    aliasCharges: [],
    hasLayout: [],
  };
  request.texts.forEach((text, i) => {
    const notUtf8 = request.notUtf8[i];
    const read: ReadText = { text, whole: request.whole[i], size: request.sizes[i], ...(notUtf8 === null ? {} : { not_utf8: notUtf8 }) };
    const parse = parseNotePlainly(read, reader, request.nullReason);
    answer.items.push(parse !== null && "item" in parse ? parse.item : null);
    answer.reasons.push(parse !== null && "reason" in parse ? parse.reason : null);
    answer.versions.push(parse === null ? null : parse.version);
    answer.aliasCharges.push(parse !== null && "item" in parse ? (parse.aliasCharge ?? 0) : 0);
    answer.hasLayout.push(parse !== null && "item" in parse && parse.layout !== null);
  });
  return answer;
}

/**
 * The answer as one parse per text of `reads` (the batch asked for), in its order, each layout taken from its text;
 * null when the answer does not answer every one of them.
 */
export function answeredParses(answer: ParseAnswer, reads: readonly ReadText[]): PlainNoteParse[] | null {
  const count = reads.length;
  const columns = [answer.items, answer.reasons, answer.versions, answer.aliasCharges, answer.hasLayout];
  if (columns.some((column) => !Array.isArray(column) || column.length !== count)) return null;
  const parses: PlainNoteParse[] = [];
  for (let i = 0; i < count; i++) {
    const version = answer.versions[i];
    const item = answer.items[i];
    const reason = answer.reasons[i];
    if (version === null) parses.push(null);
    else if (reason !== null) parses.push({ reason, version });
    else if (item !== null) {
      const layout: NoteLayout | null = answer.hasLayout[i] ? noteLayout(reads[i].text) : null;
      const aliasCharge = answer.aliasCharges[i];
      parses.push(aliasCharge > 0 ? { item, layout, version, aliasCharge } : { item, layout, version });
    } else return null;
  }
  return parses;
}
