// Markdown in and out of the editor. Notes come from disk and may hold anything, so markdown is turned into editor
// content only through an inert document (one made by DOMParser: no script in it runs and nothing it names is
// fetched) and then through the editor's schema, which keeps only the nodes and marks the field knows. Raw HTML in
// a note therefore never reaches the live page; a link survives only with an address the link mark accepts.

import { type Editor, type JSONContent, elementFromString } from "@tiptap/core";
import { DOMParser as PmDOMParser, type ResolvedPos, type Slice } from "@tiptap/pm/model";

interface MarkdownStorage {
  parser: { parse(content: string, options?: { inline?: boolean }): string };
  getMarkdown(): string;
}

function markdownStorage(editor: Editor): MarkdownStorage {
  return (editor.storage as unknown as { markdown: MarkdownStorage }).markdown;
}

/** The markdown's HTML rendering as a body element of an inert document. */
function inertBody(editor: Editor, markdown: string, inline = false): HTMLElement {
  const html = markdownStorage(editor).parser.parse(markdown, { inline });
  return elementFromString(html);
}

/** The editor document that the markdown describes. */
export function markdownToDoc(editor: Editor, markdown: string): JSONContent {
  return PmDOMParser.fromSchema(editor.schema).parse(inertBody(editor, markdown)).toJSON();
}

/** A slice of pasted markdown in the context of the caret, white space kept. */
export function markdownToSlice(editor: Editor, markdown: string, context: ResolvedPos): Slice {
  return PmDOMParser.fromSchema(editor.schema).parseSlice(inertBody(editor, markdown, true), {
    preserveWhitespace: true,
    context,
  });
}

/** The editor's document as markdown; an emptied field (one empty paragraph) is empty text. */
export function docToMarkdown(editor: Editor): string {
  const { doc } = editor.state;
  if (doc.childCount === 1 && doc.firstChild?.type.name === "paragraph" && doc.firstChild.content.size === 0) return "";
  return markdownStorage(editor).getMarkdown();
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
