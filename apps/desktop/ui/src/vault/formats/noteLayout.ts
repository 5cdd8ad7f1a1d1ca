// How a note file is laid out around its body: the front matter as written, the empty lines before the body, the
// white space after it and the line breaks. Kept for every note read (the body itself is not), so that a save can
// write the file as it was with only what changed.

/** The layout of a note file; `open` and `close` are empty for a file without front matter. */
export interface NoteLayout {
  /** The opening line with its line break, the front matter, the closing line with its line break. */
  open: string;
  yaml: string;
  close: string;
  /** The empty lines between the front matter (or the file's start) and the body. */
  lead: string;
  /** Whether the file had a body at all (anything but white space after the front matter). */
  hasBody: boolean;
  /** The white space after the body: its last line break, or more, or nothing. */
  ending: string;
  lineBreak: "\n" | "\r\n";
}

const isSpace = (code: number) => code === 0x20 || code === 0x09 || code === 0x0a || code === 0x0d || code === 0x0c || code === 0x0b;

export function noteLayout(text: string): NoteLayout {
  const opening = /^---[ \t]*\r?\n/.exec(text);
  const rest = opening ? text.slice(opening[0].length) : "";
  const closing = opening ? /^---[ \t]*(\r?\n|$)/m.exec(rest) : null;
  const [open, yaml, close, from] =
    opening && closing
      ? [opening[0], rest.slice(0, closing.index), closing[0], opening[0].length + closing.index + closing[0].length]
      : ["", "", "", 0];
  const lead = /^(?:[ \t]*\r?\n)*/.exec(text.slice(from, from + 4096))![0];
  let end = text.length;
  while (end > from + lead.length && isSpace(text.charCodeAt(end - 1))) end--;
  return {
    open,
    yaml,
    close,
    lead,
    hasBody: end > from + lead.length,
    ending: text.slice(end),
    lineBreak: text.includes("\r\n") ? "\r\n" : "\n",
  };
}
