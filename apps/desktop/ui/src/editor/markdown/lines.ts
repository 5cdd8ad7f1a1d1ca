// A text's lines, as the parser counts them: any of CRLF, CR and LF ends a line. Every part of the field's markdown
// that works line by line splits here.

export interface Line {
  /** Where the line starts in the text. */
  start: number;
  text: string;
  /** The line break that ends it ("" for the last line). */
  end: string;
}

export function splitLines(text: string): Line[] {
  const lines: Line[] = [];
  const breaks = /\r\n?|\n/g;
  let at = 0;
  for (let m = breaks.exec(text); m; m = breaks.exec(text)) {
    lines.push({ start: at, text: text.slice(at, m.index), end: m[0] });
    at = m.index + m[0].length;
  }
  lines.push({ start: at, text: text.slice(at), end: "" });
  return lines;
}

export const joinLines = (lines: readonly Pick<Line, "text" | "end">[]) => lines.map((line) => line.text + line.end).join("");

/** Where a line's text ends (before its line break). */
export const lineEnd = (line: Line) => line.start + line.text.length;

export const isBlank = (text: string) => /^[ \t]*$/.test(text);

/** The column after `text` when it starts at column `from`; a tab goes to the next multiple of four. */
export function columnAfter(text: string, from = 0): number {
  let column = from;
  for (const ch of text) column = ch === "\t" ? column + 4 - (column % 4) : column + 1;
  return column;
}
