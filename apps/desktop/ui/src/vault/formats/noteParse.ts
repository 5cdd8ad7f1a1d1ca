// One note file's text made into an item, or into the reason the file is left out, in two halves: what any thread
// can make of the text (`parseNotePlainly`, which the parse workers run too), and the marks that only the page's own
// copy of an item carries (where it was read from, or that it was read only in part), laid on by `withReadMarks`.

import type { FileText } from "../io/vaultIO";
import { contentVersion, failureReason, notUtf8Reason } from "./unreadableFiles";
import { markPartial, sizeText } from "./partialNotes";
import { markRead } from "./readOrigin";
import { noteLayout, type NoteLayout } from "./noteLayout";
import { aliasCharge, aliasGrowth } from "./aliasBudget";

/** A file the host could read: its text and what it knew of the file. */
export type TextRead = Extract<FileText, { text: string }>;

/** What a parse needs of a read file. */
export type ReadText = Pick<TextRead, "text" | "whole" | "size" | "not_utf8">;

/**
 * What one file's text gave: an item, a reason to leave the file out, or nothing (skipped without a word). An item
 * whose aliases count against the vault's load carries what they count (`aliasCharge`); nearly none does.
 */
export type NoteParse<T> = { item: T; version: string; aliasCharge?: number } | { reason: string; version: string } | null;

/**
 * A parse as it can cross to another thread: the item without marks, and the layout of its file when the file was
 * read whole (null when only its head was).
 */
export type PlainNoteParse =
  | { item: object; layout: NoteLayout | null; version: string; aliasCharge?: number }
  | { reason: string; version: string }
  | null;

/**
 * What the item's aliases count against the vault's load (see `aliasCharge`). Front matter without a "*" holds no
 * alias, so nearly every note is answered without a walk over its item.
 */
function chargeOf(item: object, text: string, layout: NoteLayout | null): number {
  const { yaml } = layout ?? noteLayout(text);
  return yaml.includes("*") ? aliasCharge(aliasGrowth(item), yaml.length) : 0;
}

/**
 * What `reader` makes of the read file, without marks. `nullReason` is why a file the reader answers null for is left
 * out; without it such a file is skipped without a word. Never throws.
 */
export function parseNotePlainly(read: ReadText, reader: (text: string) => object | null, nullReason?: string): PlainNoteParse {
  const version = read.whole ? contentVersion(read.text) : `${read.size}:${contentVersion(read.text)}`;
  // A note too large to take in whole is made from its head alone, so a reader's complaint is about that head.
  const why = (reason: string) =>
    read.whole ? reason : `${reason} (only its first ${sizeText(read.text.length)} were read: the file holds ${sizeText(read.size)})`;
  if (read.not_utf8 !== undefined) return { reason: notUtf8Reason(read.not_utf8), version };
  try {
    const item = reader(read.text);
    if (item !== null && item !== undefined) {
      const layout = read.whole ? noteLayout(read.text) : null;
      const charge = chargeOf(item, read.text, layout);
      return charge > 0 ? { item, layout, version, aliasCharge: charge } : { item, layout, version };
    }
    return nullReason ? { reason: why(nullReason), version } : null;
  } catch (e) {
    return { reason: why(failureReason(e)), version };
  }
}

/** The parse with its item marked as read from `read`: laid out as its file was, or made from the file's head. */
export function withReadMarks<T>(read: TextRead, plain: PlainNoteParse): NoteParse<T> {
  if (plain === null || "reason" in plain) return plain;
  const item = plain.layout ? markRead(plain.item, plain.layout) : markPartial(plain.item, read.size);
  const parse = { item: item as T, version: plain.version };
  return plain.aliasCharge ? { ...parse, aliasCharge: plain.aliasCharge } : parse;
}

/** `parseNotePlainly` and `withReadMarks` in one, on the page's own thread. */
export function parseNoteText<T extends object>(read: TextRead, reader: (text: string) => T | null, nullReason?: string): NoteParse<T> {
  return withReadMarks<T>(read, parseNotePlainly(read, reader, nullReason));
}
