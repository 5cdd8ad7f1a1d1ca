// What left its place while the field writes a note: read blocks that no block stands for any more, and list items
// that left their list. A block or an item that turns up elsewhere (moved with Tab or Shift+Tab, cut and pasted,
// joined into a neighbour) is then written with the text it was read from: its hard breaks, escapes and markers as
// they were, its lines indented for where it stands now.

import type { Editor } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";
import { type ItemSource, readInside, readListSource } from "./listItems";
import type { ReadBlock } from "./sourceRecord";

export interface MovedPieces {
  blocks: ReadBlock[];
  items: ItemSource[];
}

const LIST_TYPES = new Set(["bulletList", "orderedList", "taskList"]);

/** The items that left: those that left their list, and those of lists that left whole. */
function movedItems(env: Record<string, unknown>, moved: MovedPieces): ItemSource[] {
  const items = [...moved.items];
  for (const block of moved.blocks) {
    if (!LIST_TYPES.has(block.node.type.name)) continue;
    block.list ??= readListSource(env, block.node, block.source);
    items.push(...(block.list?.items ?? []));
  }
  return items;
}

/** The item that left, equal to `node`. */
export function movedItem(env: Record<string, unknown>, moved: MovedPieces, node: PmNode): ItemSource | undefined {
  return movedItems(env, moved).find((item) => item.node.eq(node));
}

/** The text of a block equal to `node` that left: a block of its own, or one inside an item that left. */
export function movedBlockText(editor: Editor, env: Record<string, unknown>, moved: MovedPieces, node: PmNode): string | undefined {
  const block = moved.blocks.find((read) => read.node.eq(node));
  if (block) return block.source;
  for (const item of movedItems(env, moved)) {
    const inside = readInside(editor, env, item)?.blocks.find((read) => read.node.eq(node));
    if (inside) return inside.source;
  }
  return undefined;
}
