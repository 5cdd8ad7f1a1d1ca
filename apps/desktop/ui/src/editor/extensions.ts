// The field's editor extensions, in the order that decides their precedence.

import type { Extensions } from "@tiptap/core";
import Highlight from "@tiptap/extension-highlight";
import TaskItem from "@tiptap/extension-task-item";
import TaskList from "@tiptap/extension-task-list";
import { Placeholder } from "@tiptap/extensions";
import StarterKit from "@tiptap/starter-kit";
import { Markdown } from "tiptap-markdown";
import { MarkerAttributes } from "./markdown/markerAttributes";
import { SoftBreaks } from "./markdown/softBreaks";
import { SourceRecordStorage } from "./markdown/sourceRecord";
import { SourceBlock, SourceInline } from "./markdown/keptPieces";
import { MarkdownParagraph } from "./markdownParagraph";
import { type SlashController, slashCommand } from "./slashCommand";
import { taskListInputRules } from "./taskListInputRules";
import { KeptPieceTyping } from "./keptPieceTyping";

/** Task items without the library's own "[ ] " rule: ours also splits a bullet list around the item. */
const ChecklistItem = TaskItem.extend({
  addInputRules() {
    return [];
  },
});

/** Checklists are written tight like the other lists: no blank line between items. */
const Checklist = TaskList.extend({
  addAttributes() {
    return {
      ...this.parent?.(),
      tight: {
        default: true,
        parseHTML: (element: HTMLElement) => element.getAttribute("data-tight") === "true" || !element.querySelector("p"),
        renderHTML: (attributes: { tight?: boolean }) => ({ "data-tight": attributes.tight ? "true" : null }),
      },
    };
  },
});

/** `placeholder` is read each time the field draws it, so a host may change it while the field lives. */
export function buildExtensions(placeholder: string | (() => string), slash: SlashController | null): Extensions {
  const placeholderText = typeof placeholder === "function" ? placeholder : () => placeholder;
  return [
    StarterKit.configure({
      paragraph: false,
      // Links never navigate the window; the field opens allowed addresses with the system itself. Links are only
      // where the user makes them: a bare address or domain in a note stays text, as it does on disk (made into a
      // link on loading, "Crates.io" was written back as a link to "http://Crates.io").
      link: { openOnClick: false, autolink: false },
    }),
    MarkdownParagraph,
    Markdown.configure({
      html: true,
      tightLists: true,
      tightListClass: "tight",
      bulletListMarker: "-",
      linkify: false,
      breaks: false,
      transformPastedText: false,
      transformCopiedText: false,
    }),
    Placeholder.configure({
      includeChildren: true,
      placeholder: ({ editor, pos }) => (editor.isEmpty && pos === 0 ? placeholderText() : ""),
    }),
    Checklist,
    ChecklistItem.configure({ nested: true }),
    Highlight.configure({ multicolor: false }),
    taskListInputRules,
    slashCommand.configure({ controller: slash }),
    SourceBlock,
    SourceInline,
    MarkerAttributes,
    SoftBreaks,
    SourceRecordStorage,
    KeptPieceTyping,
  ];
}
