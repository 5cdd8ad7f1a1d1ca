// Texts from outside the page (host errors, event payloads, file names and reasons) are cut before they are shown:
// a text of any length drawn into the page would freeze it. The host already quotes at most a few hundred bytes of
// a remote value, so a text cut here was never meant for a person to read whole.

/** Longer texts than this are cut when shown (characters). */
export const SHOWN_TEXT_LIMIT = 2000;

/** The text, or its first `limit` characters and "…" when it is longer; a surrogate pair is never split. */
export function boundedText(text: string, limit = SHOWN_TEXT_LIMIT): string {
  if (text.length <= limit) return text;
  let end = limit;
  const last = text.charCodeAt(end - 1);
  if (last >= 0xd800 && last <= 0xdbff) end--;
  return `${text.slice(0, end)}…`;
}
