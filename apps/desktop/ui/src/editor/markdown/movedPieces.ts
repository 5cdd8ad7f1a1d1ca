// Blocks and list items that left their place while a note is written: a block or an item that turns up elsewhere
// (moved with Tab or Shift+Tab, cut and pasted, joined into a neighbour) is written with the text it was read from,
// its hard breaks, escapes and markers as they were, its lines indented for where it stands now. What left is looked
// through by its nodes first; the text of a list or an item is read only for the one that holds an equal node.

import type { Node as PmNode } from "@tiptap/pm/model";
import { childrenOf, isListNode } from "./blockKinds";
import { readInside } from "./containerInside";
import { readListSource } from "./listItems";
import type { ItemSource } from "./sourceRecord";
import type { WriteContext } from "./writeContext";

/** The item of a list that left whole, at `index`, as written. */
function itemOfMovedList(context: WriteContext, index: number, listIndex: number): ItemSource | undefined {
  const block = context.moved.blocks[listIndex];
  block.list ??= readListSource(context.env, block.node, block.source);
  return block.list?.items[index];
}

/**
 * The items that left, as nodes, each with a way to its text as written: items that left their list, and the items
 * of lists that left whole.
 */
function* movedItemNodes(context: WriteContext): Generator<[PmNode, () => ItemSource | undefined]> {
  for (const item of context.moved.items) yield [item.node, () => item];
  for (const [listIndex, block] of context.moved.blocks.entries()) {
    if (!isListNode(block.node)) continue;
    for (const [index, node] of childrenOf(block.node).entries()) yield [node, () => itemOfMovedList(context, index, listIndex)];
  }
}

/** The item that left, equal to `node`. */
export function movedItem(context: WriteContext, node: PmNode): ItemSource | undefined {
  for (const [item, source] of movedItemNodes(context)) if (item.eq(node)) return source();
  return undefined;
}

/** The text of a block equal to `node` that left: a block of its own, or one inside an item that left. */
export function movedBlockText(context: WriteContext, node: PmNode): string | undefined {
  const block = context.moved.blocks.find((read) => read.node.eq(node));
  if (block) return block.source;
  for (const [item, source] of movedItemNodes(context)) {
    const index = childrenOf(item).findIndex((child) => child.eq(node));
    if (index === -1) continue;
    const written = source();
    const inside = written && readInside(context.editor, context.env, written, item);
    if (inside) return inside.blocks[index].source;
  }
  return undefined;
}
