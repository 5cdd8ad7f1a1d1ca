// The slash menu's trigger: "/" at the start of a run of text or after a space opens a query that the menu
// (SlashMenu.tsx) draws. The extension only reports; the field owns the menu's state.

import { Extension, type Range } from "@tiptap/core";
import { PluginKey } from "@tiptap/pm/state";
import Suggestion, { type SuggestionProps } from "@tiptap/suggestion";
import { type SlashItem, filterSlashItems, runSlashItem } from "./slashItems";

export interface SlashQuery {
  items: SlashItem[];
  range: Range;
  caret: { top: number; bottom: number; left: number } | null;
  run: (item: SlashItem) => void;
}

/** What the field does with the menu: draw or update it, hide it, and take its keys. */
export interface SlashController {
  show(query: SlashQuery): void;
  hide(): void;
  /** True when the key was used by the menu. */
  keyDown(event: KeyboardEvent): boolean;
}

export const slashPluginKey = new PluginKey("slashCommand");

function toQuery(props: SuggestionProps<SlashItem, SlashItem>): SlashQuery {
  const rect = props.clientRect?.() ?? null;
  return {
    items: props.items,
    range: props.range,
    caret: rect ? { top: rect.top, bottom: rect.bottom, left: rect.left } : null,
    run: (item) => props.command(item),
  };
}

export const slashCommand = Extension.create<{ controller: SlashController | null }>({
  name: "slashCommand",

  addOptions() {
    return { controller: null };
  },

  addProseMirrorPlugins() {
    const controller = () => this.options.controller;
    return [
      Suggestion<SlashItem, SlashItem>({
        editor: this.editor,
        pluginKey: slashPluginKey,
        char: "/",
        allowSpaces: false,
        startOfLine: false,
        items: ({ query }) => filterSlashItems(query),
        command: ({ editor, range, props }) => runSlashItem(editor, range, props),
        render: () => ({
          onStart: (props) => controller()?.show(toQuery(props)),
          onUpdate: (props) => controller()?.show(toQuery(props)),
          onExit: () => controller()?.hide(),
          onKeyDown: ({ event }) => controller()?.keyDown(event) ?? false,
        }),
      }),
    ];
  },
});
