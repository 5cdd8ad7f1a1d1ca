import Paragraph from "@tiptap/extension-paragraph";
import { Fragment, type Node as PmNode } from "@tiptap/pm/model";

interface MarkdownWriter {
  write(text: string): void;
  renderInline(node: PmNode): void;
  closeBlock(node: PmNode): void;
}

export const EMPTY_PARAGRAPH_HTML = "<p></p>";

/**
 * The paragraph without the spaces it starts with: markdown keeps none (they read back away), and in a list item
 * they would move where the item's text begins and cut it off from what is nested in it (Enter after a sentence
 * leaves the space before the next one at the start of the new paragraph).
 */
function withoutLeadingSpace(node: PmNode): PmNode {
  const first = node.firstChild;
  if (!first?.isText || !/^[ \t]/.test(first.text!)) return node;
  const rest = first.text!.replace(/^[ \t]+/, "");
  const children: PmNode[] = rest === "" ? [] : [first.type.schema.text(rest, first.marks)];
  node.forEach((child, _offset, i) => {
    if (i > 0) children.push(child);
  });
  return node.copy(Fragment.from(children));
}

const LIST_ITEMS = new Set(["listItem", "taskItem"]);

/** Whether the paragraph is an item's text (its first block), which an empty item leaves empty. */
const isItemText = (parent: PmNode | undefined, index: number) => index === 0 && parent !== undefined && LIST_ITEMS.has(parent.type.name);

/**
 * The paragraph with its own markdown writer: an empty paragraph is written as an empty HTML paragraph element, so
 * the blank lines a user makes survive the trip through markdown (plain markdown folds them away). An empty item's
 * empty text is nothing: the item is written as its marker alone.
 */
export const MarkdownParagraph = Paragraph.extend({
  addStorage() {
    return {
      markdown: {
        serialize(state: MarkdownWriter, node: PmNode, parent?: PmNode, index = 0) {
          if (node.content.size === 0 && !isItemText(parent, index)) state.write(EMPTY_PARAGRAPH_HTML);
          else state.renderInline(withoutLeadingSpace(node));
          state.closeBlock(node);
        },
        parse: {},
      },
    };
  },
});
