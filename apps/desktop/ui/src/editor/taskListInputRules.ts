// Typing "[ ] " or "[x] " at the start of a block turns that block into a one-item checklist. Inside a bullet list
// only the item under the caret becomes the checklist: the list is split around it.

import { Extension, InputRule } from "@tiptap/core";
import { Fragment, type Node as PmNode, type NodeType } from "@tiptap/pm/model";
import { TextSelection } from "@tiptap/pm/state";

export const TASK_MARKER = /^\s*\[([ xX])\]\s$/;

export const taskListInputRules = Extension.create({
  name: "taskListInputRules",

  addInputRules() {
    return [
      new InputRule({
        find: TASK_MARKER,
        handler: ({ state, range, match }) => {
          const { schema, tr } = state;
          const types = {
            taskList: schema.nodes.taskList,
            taskItem: schema.nodes.taskItem,
            paragraph: schema.nodes.paragraph,
            bulletList: schema.nodes.bulletList,
            listItem: schema.nodes.listItem,
          };
          if (!types.taskList || !types.taskItem || !types.paragraph) return null;
          const checked = match[1].toLowerCase() === "x";
          const checklist = types.taskList.create(null, types.taskItem.create({ checked }, types.paragraph.create()));
          const $from = state.doc.resolve(range.from);
          const blockDepth = $from.depth;

          let replaceFrom = $from.before(blockDepth);
          let replaceTo = $from.after(blockDepth);
          let replacement: Fragment = Fragment.from(checklist);
          let caretOffset = 3; // into the list, the item and its paragraph

          const listDepth = bulletListDepth($from, types.listItem, types.bulletList);
          if (listDepth !== null) {
            const list = $from.node(listDepth);
            const itemIndex = $from.index(listDepth);
            if (itemIndex >= list.childCount) return null;
            const before: PmNode[] = [];
            const after: PmNode[] = [];
            list.forEach((item, _offset, i) => {
              if (i < itemIndex) before.push(item);
              else if (i > itemIndex) after.push(item);
            });
            const parts: PmNode[] = [];
            if (before.length) parts.push(list.type.create(list.attrs, before));
            parts.push(checklist);
            if (after.length) parts.push(list.type.create(list.attrs, after));
            replacement = Fragment.from(parts);
            caretOffset = (before.length ? parts[0].nodeSize : 0) + 3;
            replaceFrom = $from.before(listDepth);
            replaceTo = $from.after(listDepth);
          }

          tr.replaceWith(replaceFrom, replaceTo, replacement);
          tr.setSelection(TextSelection.create(tr.doc, replaceFrom + caretOffset));
        },
      }),
    ];
  },
});

/** Depth of the bullet list whose item directly holds the caret's block, or null outside one. */
function bulletListDepth(
  $pos: ReturnType<PmNode["resolve"]>,
  listItem: NodeType | undefined,
  bulletList: NodeType | undefined,
): number | null {
  if (!listItem || !bulletList) return null;
  const itemDepth = $pos.depth - 1;
  if (itemDepth < 1) return null;
  if ($pos.node(itemDepth).type !== listItem || $pos.node(itemDepth - 1).type !== bulletList) return null;
  return itemDepth - 1;
}
