// A line break inside a paragraph (a soft break) usually reads as the space that markdown shows for it. Between two
// pieces that are not plain text (links or embeds written one per line, the links of a table of contents, emphasis
// on two lines) no text carries it, and the reading would drop it and run the pieces together. Such a break is read
// as a line break marked soft: shown like any line break, and written back as the plain line break it was.

import { Extension } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";
import type { Token } from "markdown-it";

export const SOFT_BREAK_ATTRIBUTE = "data-soft-break";

/** Whether the soft break at `index` of an inline token's children has no plain text on either side. */
export function standsBetweenPieces(children: readonly Token[], index: number): boolean {
  const isText = (token: Token) => token.type === "text" || token.type === "text_special";
  // Emphasis leaves empty text behind where its markers stood: that is no text.
  const neighbour = (step: -1 | 1) => {
    let at = index + step;
    while (children[at] && isText(children[at]) && children[at].content === "") at += step;
    return children[at];
  };
  const [before, after] = [neighbour(-1), neighbour(1)];
  return before !== undefined && after !== undefined && !isText(before) && !isText(after);
}

/** A line break that was a soft break as read. */
export const isSoftBreak = (node: PmNode | null | undefined) => node?.type.name === "hardBreak" && node.attrs.soft === true;

/** The mark travels as an attribute of the element, so copying and pasting inside the field keeps it too. */
export const SoftBreaks = Extension.create({
  name: "softBreaks",
  addGlobalAttributes() {
    return [
      {
        types: ["hardBreak"],
        attributes: {
          soft: {
            default: false,
            parseHTML: (el: HTMLElement) => el.hasAttribute(SOFT_BREAK_ATTRIBUTE),
            renderHTML: (attributes: { soft?: boolean }) => (attributes.soft ? { [SOFT_BREAK_ATTRIBUTE]: "" } : {}),
          },
        },
      },
    ];
  },
});
