// Markdown in and out of the editor. Notes come from disk, were often written elsewhere and may hold anything: what
// the field can edit becomes editor content through an inert document (one made by DOMParser: no script in it runs
// and nothing it names is fetched) and the editor's schema; everything else (tables, HTML, images, footnotes, links
// the field does not open, ...) is kept as its source text, shown read-only. Raw HTML therefore never reaches the live
// page. Writing gives back the text of every block the user did not change byte for byte.

import { type Editor, type JSONContent, elementFromString } from "@tiptap/core";
import { DOMParser as PmDOMParser, type ResolvedPos, type Slice } from "@tiptap/pm/model";
import { readDoc } from "./markdown/readDoc";
import { writeDoc } from "./markdown/writeDoc";

interface MarkdownStorage {
  parser: { parse(content: string, options?: { inline?: boolean }): string };
}

function markdownStorage(editor: Editor): MarkdownStorage {
  return (editor.storage as unknown as { markdown: MarkdownStorage }).markdown;
}

/** The markdown's HTML rendering as a body element of an inert document. */
function inertBody(editor: Editor, markdown: string, inline = false): HTMLElement {
  const html = markdownStorage(editor).parser.parse(markdown, { inline });
  return elementFromString(html);
}

/**
 * The editor document that the markdown describes. The editor keeps what each block was read from, so this content
 * is meant to be set into the same editor.
 */
export function markdownToDoc(editor: Editor, markdown: string): JSONContent {
  return readDoc(editor, markdown).toJSON();
}

/** A slice of pasted markdown in the context of the caret, white space kept. */
export function markdownToSlice(editor: Editor, markdown: string, context: ResolvedPos): Slice {
  return PmDOMParser.fromSchema(editor.schema).parseSlice(inertBody(editor, markdown, true), {
    preserveWhitespace: true,
    context,
  });
}

/**
 * The editor's document as markdown: blocks the user did not change as they were read, changed ones with only the
 * change made. An emptied field (one empty paragraph) is empty text.
 */
export function docToMarkdown(editor: Editor): string {
  return writeDoc(editor, editor.state.doc);
}

/** Characters that suggest pasted text is markdown; text without any is pasted as it is. */
const MARKDOWN_SIGNS = /[*_#`>[\]\-~|]/;

/**
 * The slice for a plain-text paste: null (the editor's own handling) for a forced plain paste or text without
 * markdown signs, else the parsed markdown. A parse failure also falls back to the editor's handling.
 */
export function pastedMarkdownSlice(
  editor: Editor,
  text: string,
  context: ResolvedPos,
  forcedPlain: boolean,
): Slice | null {
  if (forcedPlain || !MARKDOWN_SIGNS.test(text)) return null;
  try {
    return markdownToSlice(editor, text, context);
  } catch {
    return null;
  }
}
