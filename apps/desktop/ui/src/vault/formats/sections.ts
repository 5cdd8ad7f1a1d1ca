// Text fields kept together in one note body under level-two headings ("## " plus the section name).
//
// A body is split only at the lines that are one of the note kind's own headings, so a level-two heading the user
// typed inside a field stays part of that field. A field line that would read back as one of those headings is
// written with one extra leading space (still the same heading in markdown, but no longer a line that begins with
// "## "); reading takes that space off again, so every field reads back as it was written.

/** Every section name used by a note kind. */
export const SECTION_NAMES = [
  "Possible Use",
  "Idea",
  "Context",
  "Thesis",
  "Why It Matters",
  "Research Notes",
  "Ideas & Inputs",
] as const;

function headingName(line: string, headings: readonly string[]): string | null {
  if (!line.startsWith("## ")) return null;
  const name = line.slice(3).trim().toLowerCase();
  return headings.some((h) => h.toLowerCase() === name) ? name : null;
}

function isEscapedHeading(line: string, headings: readonly string[]): boolean {
  const m = /^ +(## .*)$/.exec(line);
  return m !== null && headingName(m[1], headings) !== null;
}

/** A field's text made safe to stand in a body split at `headings`. */
export function escapeSectionText(text: string, headings: readonly string[]): string {
  return text
    .split("\n")
    .map((line) => (headingName(line.replace(/^ +/, ""), headings) !== null ? ` ${line}` : line))
    .join("\n");
}

/** The inverse of `escapeSectionText`. */
export function unescapeSectionText(text: string, headings: readonly string[]): string {
  return text
    .split("\n")
    .map((line) => (isEscapedHeading(line, headings) ? line.slice(1) : line))
    .join("\n");
}

interface Piece {
  heading: string | null;
  lines: string[];
}

function splitBody(body: string, headings: readonly string[]): Piece[] {
  const pieces: Piece[] = [{ heading: null, lines: [] }];
  for (const line of body.split("\n")) {
    const name = headingName(line, headings);
    if (name !== null) pieces.push({ heading: name, lines: [] });
    else pieces[pieces.length - 1].lines.push(line);
  }
  return pieces;
}

/** The body text before the first of the kind's headings, trimmed. */
export function textBeforeSections(body: string, headings: readonly string[]): string {
  // Without "## " anywhere there is no heading and nothing escaped: the whole body is the lead text. Most notes
  // are such, and opening a large vault reads them all.
  if (!body.includes("## ")) return body.trim();
  return unescapeSectionText(splitBody(body, headings)[0].lines.join("\n"), headings).trim();
}

/**
 * The text under the first heading named `name` (letter case ignored), trimmed; empty text when there is none. The
 * body is split only at lines that are one of `headings` (by default every section name of every kind).
 */
export function extractSection(body: string, name: string, headings: readonly string[] = SECTION_NAMES): string {
  if (!body.includes("## ")) return "";
  const wanted = name.trim().toLowerCase();
  const all = headings.some((h) => h.toLowerCase() === wanted) ? headings : [...headings, name];
  const pieces = splitBody(body, all);
  for (let i = 1; i < pieces.length; i++) {
    const piece = pieces[i];
    // A heading on the body's last line has no newline after it: like an empty piece, it is passed over.
    if (piece.lines.length === 0) continue;
    if (piece.heading === wanted) return unescapeSectionText(piece.lines.join("\n"), all).trim();
  }
  return "";
}

/**
 * A body of sections: the lead text (no heading) first when given, then each non-empty field as "## " plus its
 * name, an empty line and the text; parts joined by one empty line; empty parts left out entirely.
 */
export function buildSectionedBody(
  lead: string | null,
  sections: ReadonlyArray<readonly [name: string, text: string | undefined | null]>,
  headings: readonly string[],
): string {
  const parts: string[] = [];
  if (lead) parts.push(escapeSectionText(lead, headings));
  for (const [name, text] of sections) {
    if (text) parts.push(`## ${name}\n\n${escapeSectionText(text, headings)}`);
  }
  return parts.join("\n\n");
}
