// Blocks and list items that left their place while a note is written: a block or an item that turns up elsewhere
// (moved with Tab or Shift+Tab, cut and pasted, joined into a neighbour) is written with the text it was read from,
// its hard breaks, escapes and markers as they were, its lines indented for where it stands now.

import type { Node as PmNode } from "@tiptap/pm/model";
import { isListNode } from "./blockKinds";
import { readInside } from "./containerInside";
import { readListSource } from "./listItems";
import type { ItemSource } from "./sourceRecord";
import type { WriteContext } from "./writeContext";

/** The items that left: those that left their list, and those of lists that left whole. */
function movedItems(context: WriteContext): ItemSource[] {
  const items = [...context.moved.items];
  for (const block of context.moved.blocks) {
    if (!isListNode(block.node)) continue;
    block.list ??= readListSource(context.env, block.node, block.source);
    items.push(...(block.list?.items ?? []));
  }
  return items;
}

/** The item that left, equal to `node`. */
export function movedItem(context: WriteContext, node: PmNode): ItemSource | undefined {
  return movedItems(context).find((item) => item.node.eq(node));
}

/** The text of a block equal to `node` that left: a block of its own, or one inside an item that left. */
export function movedBlockText(context: WriteContext, node: PmNode): string | undefined {
  const block = context.moved.blocks.find((read) => read.node.eq(node));
  if (block) return block.source;
  for (const item of movedItems(context)) {
    const inside = readInside(context.editor, context.env, item, item.node)?.blocks.find((read) => read.node.eq(node));
    if (inside) return inside.source;
  }
  return undefined;
}
