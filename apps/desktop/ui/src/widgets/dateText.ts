// Typing a date as digits: "20260315" reads "2026-03-15" as it is typed. The web engine's own date field takes only
// arrow keys, so date fields are plain text fields that understand YYYY-MM-DD.

import { addDaysIso, isIsoDate } from "../vault/state/dates";

/** What the user typed, as far as it goes: digits only, at most eight, with "-" after the year and the month. */
export function dateDraft(typed: string): string {
  const digits = typed.replace(/\D/g, "").slice(0, 8);
  if (digits.length <= 4) return digits;
  if (digits.length <= 6) return `${digits.slice(0, 4)}-${digits.slice(4)}`;
  return `${digits.slice(0, 4)}-${digits.slice(4, 6)}-${digits.slice(6)}`;
}

/** The date `days` after (before, when negative) `date`, kept within `min` and `max` when given. */
export function stepDate(date: string, days: number, min?: string, max?: string): string {
  let next = addDaysIso(date, days);
  if (min && isIsoDate(min) && next < min) next = min;
  if (max && isIsoDate(max) && next > max) next = max;
  return next;
}

/** How many digits stand before position `at` of the text. */
export function digitsBefore(text: string, at: number): number {
  return text.slice(0, at).replace(/\D/g, "").length;
}

/** The position just after the `count`-th digit of the text (0 before any). */
export function caretAfterDigits(text: string, count: number): number {
  if (count <= 0) return 0;
  let seen = 0;
  for (let i = 0; i < text.length; i++) {
    if (/\d/.test(text[i]) && ++seen === count) return i + 1;
  }
  return text.length;
}
