import Paragraph from "@tiptap/extension-paragraph";
import type { Node as PmNode } from "@tiptap/pm/model";

interface MarkdownWriter {
  write(text: string): void;
  renderInline(node: PmNode): void;
  closeBlock(node: PmNode): void;
}

export const EMPTY_PARAGRAPH_HTML = "<p></p>";

/**
 * The paragraph with its own markdown writer: an empty paragraph is written as an empty HTML paragraph element, so
 * the blank lines a user makes survive the trip through markdown (plain markdown folds them away).
 */
export const MarkdownParagraph = Paragraph.extend({
  addStorage() {
    return {
      markdown: {
        serialize(state: MarkdownWriter, node: PmNode) {
          if (node.content.size === 0) state.write(EMPTY_PARAGRAPH_HTML);
          else state.renderInline(node);
          state.closeBlock(node);
        },
        parse: {},
      },
    };
  },
});
