// Which of the field's nodes hold other blocks: lists (of items), list items and quotes.

import type { Node as PmNode } from "@tiptap/pm/model";

const LIST_TYPES = new Set(["bulletList", "orderedList", "taskList"]);

export const isListNode = (node: PmNode) => LIST_TYPES.has(node.type.name);

export const isQuoteNode = (node: PmNode) => node.type.name === "blockquote";

export function childrenOf(node: PmNode): PmNode[] {
  const children: PmNode[] = [];
  node.forEach((child) => children.push(child));
  return children;
}
