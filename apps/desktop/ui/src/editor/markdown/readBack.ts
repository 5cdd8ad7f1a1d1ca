// Whether markdown written for a block reads back as the block the field holds. Markdown keeps no white space at the
// start or end of a paragraph or heading, and the field reads a run of white space inside a line as one space and a
// line break as written (a soft break) like the space it stands for; the field's block holds what was typed (a word
// and a space, not yet followed by the next word, before the end of a line or of the block). Blocks are compared
// without that difference, so such a pause still keeps the rest of the block as written. Nor is the character
// emphasis was written with: a star where an underscore could not close reads as the same emphasis.
// Whether a list is tight is not compared either: it follows from the text (a paragraph moved into an item sets it
// apart with an empty line, which loosens the list), and the text is what is written.

import type { Editor } from "@tiptap/core";
import { Fragment, type Mark, type Node as PmNode } from "@tiptap/pm/model";
import { readBlocks } from "./readBlocks";
import { isSoftBreak } from "./softBreaks";

const LEADING_SPACE = /^[ \t]+/;
const TRAILING_SPACE = /[ \t]+$/;

/** Emphasis without the character it was written with: a star and an underscore read the same. */
const withoutMarkers = (marks: readonly Mark[]) => marks.map((mark) => (mark.attrs.marker === undefined ? mark : mark.type.create()));

/**
 * The textblock with its soft breaks as spaces, runs of white space as one space, none at its start and end, and its
 * emphasis without markers.
 */
function trimmedTextblock(node: PmNode): PmNode {
  const { schema } = node.type;
  const spaced: PmNode[] = [];
  node.forEach((child) => {
    const marks = withoutMarkers(child.marks);
    spaced.push(isSoftBreak(child) ? schema.text(" ", marks) : child.mark(marks));
  });
  // Adjacent text with the same marks is one text node in a fragment.
  const children: PmNode[] = [];
  Fragment.from(spaced).forEach((child) => children.push(child.isText ? schema.text(child.text!.replace(/[ \t\r\n\f]+/g, " "), child.marks) : child));
  const trim = (index: number, pattern: RegExp) => {
    const child = children[index];
    if (!child?.isText) return;
    const text = child.text!.replace(pattern, "");
    if (text === child.text) return;
    if (text === "") children.splice(index, 1);
    else children[index] = child.type.schema.text(text, child.marks);
  };
  trim(children.length - 1, TRAILING_SPACE);
  trim(0, LEADING_SPACE);
  return node.copy(Fragment.from(children));
}

/** The block as compared: its paragraphs and headings without white space at either end, its lists all tight. */
export function asReadBack(node: PmNode): PmNode {
  // A block whose white space is its content (a code block) is compared exactly as it is.
  if (node.isTextblock) return node.type.whitespace === "pre" ? node : trimmedTextblock(node);
  if (node.isLeaf || node.childCount === 0) return node;
  const children: PmNode[] = [];
  node.forEach((child) => children.push(asReadBack(child)));
  const attrs = node.attrs.tight === false ? { ...node.attrs, tight: true } : node.attrs;
  return node.type.create(attrs, Fragment.from(children), node.marks);
}

/** `markdown`, read alone with the note's link definitions (`env`), is one block equal to `node` as read back. */
export function readsBackAs(editor: Editor, env: Record<string, unknown>, markdown: string, node: PmNode): boolean {
  const references = (env as { references?: Record<string, unknown> }).references;
  const { blocks } = readBlocks(editor, markdown, { ...env, references: { ...references } });
  return blocks.length === 1 && asReadBack(blocks[0].node).eq(asReadBack(node));
}
