// What a parse worker is asked and answers: the texts of one batch of a note folder's files, and their parses
// without marks. Both go column by column: a message of a few flat lists crosses between threads faster than one
// of thousands of small records, and the page builds the records back faster than it would take them apart.

import type { NoteFolderKind } from "./noteFiles";
import type { NoteLayout } from "./noteLayout";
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

type LayoutColumns = { [K in keyof NoteLayout]: NoteLayout[K][] };

/**
 * One entry per text: its item (null when it gave none), why it is left out (null when it is not), its version,
 * what its aliases count against the vault's load (0 for nearly every item), and, where it gave an item from a
 * whole file, its file's layout field by field (`hasLayout`).
 */
export interface ParseAnswer extends LayoutColumns {
  id: number;
  items: (object | null)[];
  reasons: (string | null)[];
  versions: (string | null)[];
  aliasCharges: number[];
  hasLayout: boolean[];
}

const LAYOUT_KEYS = ["open", "yaml", "close", "lead", "hasBody", "ending", "lineBreak"] as const satisfies readonly (keyof NoteLayout)[];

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
    open: [],
    yaml: [],
    close: [],
    lead: [],
    hasBody: [],
    ending: [],
    lineBreak: [],
  };
  request.texts.forEach((text, i) => {
    const notUtf8 = request.notUtf8[i];
    const read: ReadText = { text, whole: request.whole[i], size: request.sizes[i], ...(notUtf8 === null ? {} : { not_utf8: notUtf8 }) };
    const parse = parseNotePlainly(read, reader, request.nullReason);
    const layout = parse !== null && "item" in parse ? parse.layout : null;
    answer.items.push(parse !== null && "item" in parse ? parse.item : null);
    answer.reasons.push(parse !== null && "reason" in parse ? parse.reason : null);
    answer.versions.push(parse === null ? null : parse.version);
    answer.aliasCharges.push(parse !== null && "item" in parse ? (parse.aliasCharge ?? 0) : 0);
    answer.hasLayout.push(layout !== null);
    answer.open.push(layout?.open ?? "");
    answer.yaml.push(layout?.yaml ?? "");
    answer.close.push(layout?.close ?? "");
    answer.lead.push(layout?.lead ?? "");
    answer.hasBody.push(layout?.hasBody ?? false);
    answer.ending.push(layout?.ending ?? "");
    answer.lineBreak.push(layout?.lineBreak ?? "\n");
  });
  return answer;
}

/** The answer as one parse per text, in the order of the request; null when it does not answer `count` texts. */
export function answeredParses(answer: ParseAnswer, count: number): PlainNoteParse[] | null {
  const columns = [answer.items, answer.reasons, answer.versions, answer.aliasCharges, answer.hasLayout, ...LAYOUT_KEYS.map((key) => answer[key])];
  if (columns.some((column) => !Array.isArray(column) || column.length !== count)) return null;
  const parses: PlainNoteParse[] = [];
  for (let i = 0; i < count; i++) {
    const version = answer.versions[i];
    const item = answer.items[i];
    const reason = answer.reasons[i];
    if (version === null) parses.push(null);
    else if (reason !== null) parses.push({ reason, version });
    else if (item !== null) {
      const layout: NoteLayout | null = answer.hasLayout[i]
        ? {
            open: answer.open[i],
            yaml: answer.yaml[i],
            close: answer.close[i],
            lead: answer.lead[i],
            hasBody: answer.hasBody[i],
            ending: answer.ending[i],
            lineBreak: answer.lineBreak[i],
          }
        : null;
      const aliasCharge = answer.aliasCharges[i];
      parses.push(aliasCharge > 0 ? { item, layout, version, aliasCharge } : { item, layout, version });
    } else return null;
  }
  return parses;
}
