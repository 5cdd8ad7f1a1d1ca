// The block types the slash menu offers, in menu order, and how a query picks among them.

import type { Editor, Range } from "@tiptap/core";
import {
  Code,
  Heading1,
  Heading2,
  Heading3,
  List,
  ListChecks,
  ListOrdered,
  type LucideIcon,
  Minus,
  Quote,
} from "lucide-react";

export interface SlashItem {
  title: string;
  description: string;
  searchTerms: string[];
  icon: LucideIcon;
  apply: (editor: Editor) => void;
}

export const SLASH_ITEMS: readonly SlashItem[] = [
  {
    title: "Heading 1",
    description: "Large section heading",
    searchTerms: ["h1", "heading", "title"],
    icon: Heading1,
    apply: (e) => e.chain().focus().setNode("heading", { level: 1 }).run(),
  },
  {
    title: "Heading 2",
    description: "Medium section heading",
    searchTerms: ["h2", "heading", "subtitle"],
    icon: Heading2,
    apply: (e) => e.chain().focus().setNode("heading", { level: 2 }).run(),
  },
  {
    title: "Heading 3",
    description: "Small section heading",
    searchTerms: ["h3", "heading"],
    icon: Heading3,
    apply: (e) => e.chain().focus().setNode("heading", { level: 3 }).run(),
  },
  {
    title: "Bullet List",
    description: "Unordered list",
    searchTerms: ["ul", "bullet", "list", "unordered"],
    icon: List,
    apply: (e) => e.chain().focus().toggleBulletList().run(),
  },
  {
    title: "Numbered List",
    description: "Ordered list",
    searchTerms: ["ol", "numbered", "ordered"],
    icon: ListOrdered,
    apply: (e) => e.chain().focus().toggleOrderedList().run(),
  },
  {
    title: "Checklist",
    description: "Task list with checkboxes",
    searchTerms: ["todo", "task", "check", "checklist"],
    icon: ListChecks,
    apply: (e) => e.chain().focus().toggleTaskList().run(),
  },
  {
    title: "Blockquote",
    description: "Capture a quote",
    searchTerms: ["quote", "blockquote", ">"],
    icon: Quote,
    apply: (e) => e.chain().focus().toggleBlockquote().run(),
  },
  {
    title: "Code Block",
    description: "Code snippet",
    searchTerms: ["code", "codeblock", "pre"],
    icon: Code,
    apply: (e) => e.chain().focus().toggleCodeBlock().run(),
  },
  {
    title: "Divider",
    description: "Horizontal rule",
    searchTerms: ["hr", "divider", "rule", "line"],
    icon: Minus,
    apply: (e) => e.chain().focus().setHorizontalRule().run(),
  },
];

/** Items whose title or one of whose search terms starts with the query (case ignored), in menu order. */
export function filterSlashItems(query: string): SlashItem[] {
  const q = query.toLowerCase();
  return SLASH_ITEMS.filter(
    (item) => item.title.toLowerCase().startsWith(q) || item.searchTerms.some((term) => term.startsWith(q)),
  );
}

/** Runs an item at the slash query: the "/" and the query go, then the block changes. */
export function runSlashItem(editor: Editor, range: Range, item: SlashItem): void {
  editor.chain().focus().deleteRange(range).run();
  item.apply(editor);
}

/** The next selected index for an arrow key, wrapping at both ends. */
export function moveSelection(index: number, count: number, key: "ArrowDown" | "ArrowUp"): number {
  if (count === 0) return 0;
  return key === "ArrowDown" ? (index + 1) % count : (index - 1 + count) % count;
}
