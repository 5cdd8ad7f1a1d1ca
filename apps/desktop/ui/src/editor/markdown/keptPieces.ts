// Nodes that hold text the field cannot edit, exactly as it stands in the note: a whole block (a table, an HTML
// block, footnotes, definitions, math, a front-matter-like fence) or an inline piece (an image, an HTML tag, a link
// the field does not open). They are shown read-only and written back unchanged. What they show is built from text
// nodes only, so nothing in them is ever interpreted as markup or fetched.

import { Node } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";
import type { Token } from "markdown-it";
import type { SourceKind } from "./blockSegments";
import { inlineSource } from "./inlineSource";
import { SOURCE_INLINE_ATTRIBUTE, markdownReader } from "./markdownReader";

export const SOURCE_BLOCK_ATTRIBUTE = "data-source-block";

const KIND_LABELS: Record<SourceKind, string> = {
  table: "Table",
  html: "HTML",
  footnote: "Footnote",
  definitions: "Link definitions",
  math: "Math",
  frontMatter: "Front matter",
  other: "Markdown",
};

const KEPT_HINT = "Kept exactly as written: edit it in another editor.";

interface MarkdownWriter {
  text(text: string, escape?: boolean): void;
  closeBlock(node: PmNode): void;
}

function element<K extends keyof HTMLElementTagNameMap>(tag: K, className?: string, text?: string): HTMLElementTagNameMap[K] {
  const el = document.createElement(tag);
  if (className) el.className = className;
  if (text !== undefined) el.textContent = text;
  return el;
}

const CELL_MARKS: Record<string, keyof HTMLElementTagNameMap> = { strong_open: "strong", em_open: "em", s_open: "s" };

/**
 * A cell's inline content: text, code and emphasis as elements made from text; links show their text only, and
 * anything else (HTML, images) shows its source text.
 */
function fillCell(cell: HTMLElement, children: Token[]): void {
  const stack: HTMLElement[] = [cell];
  const top = () => stack[stack.length - 1];
  for (const token of children) {
    const mark = CELL_MARKS[token.type];
    if (mark) stack.push(top().appendChild(element(mark)));
    else if (token.nesting === -1 && stack.length > 1 && token.type !== "link_close") stack.pop();
    else if (token.type === "code_inline") top().appendChild(element("code", undefined, token.content));
    else if (token.type === "softbreak" || token.type === "hardbreak") top().appendChild(document.createTextNode(" "));
    else if (token.type === "image") top().appendChild(document.createTextNode(inlineSource(token) ?? token.content));
    else if (token.nesting === 0) top().appendChild(document.createTextNode(token.content));
  }
}

/** A table drawn from its cells' source text; null when the source does not read as one table. */
function tableView(source: string): HTMLTableElement | null {
  const tokens = markdownReader.parse(source, {});
  if (tokens[0]?.type !== "table_open") return null;
  const table = element("table", "rich-source-table");
  let row: HTMLTableRowElement | null = null;
  let section: HTMLTableSectionElement | null = null;
  tokens.forEach((token, i) => {
    if (token.type === "thead_open") section = table.appendChild(element("thead"));
    else if (token.type === "tbody_open") section = table.appendChild(element("tbody"));
    else if (token.type === "tr_open") row = (section ?? table).appendChild(element("tr"));
    else if (token.type === "inline" && row) {
      const cell = row.appendChild(element(section?.tagName === "THEAD" ? "th" : "td"));
      fillCell(cell, token.children ?? []);
      const align = /text-align:(left|right|center)/.exec(tokens[i - 1]?.attrGet("style") ?? "");
      if (align) cell.style.textAlign = align[1];
    }
  });
  return table;
}

export const SourceBlock = Node.create({
  name: "sourceBlock",
  group: "block",
  atom: true,
  selectable: true,
  draggable: false,

  addAttributes() {
    return {
      source: { default: "", rendered: false },
      kind: { default: "other", rendered: false },
    };
  },

  parseHTML() {
    return [
      {
        tag: `div[${SOURCE_BLOCK_ATTRIBUTE}]`,
        getAttrs: (el: HTMLElement) => ({ source: el.getAttribute("data-source") ?? "", kind: el.getAttribute(SOURCE_BLOCK_ATTRIBUTE) || "other" }),
      },
    ];
  },

  renderHTML({ node }) {
    return ["div", { [SOURCE_BLOCK_ATTRIBUTE]: node.attrs.kind, "data-source": node.attrs.source }, ["pre", {}, node.attrs.source]];
  },

  renderText({ node }) {
    return node.attrs.source;
  },

  addNodeView() {
    return ({ node }) => {
      const kind = node.attrs.kind as SourceKind;
      const source = node.attrs.source as string;
      const dom = element("div", "rich-source-block");
      dom.setAttribute(SOURCE_BLOCK_ATTRIBUTE, kind);
      dom.setAttribute("contenteditable", "false");
      dom.title = KEPT_HINT;
      dom.appendChild(element("div", "rich-source-label", KIND_LABELS[kind] ?? KIND_LABELS.other));
      const table = kind === "table" ? tableView(source) : null;
      dom.appendChild(table ?? element("pre", "rich-source-text", source));
      return { dom, ignoreMutation: () => true };
    };
  },

  addStorage() {
    return {
      markdown: {
        serialize(state: MarkdownWriter, node: PmNode) {
          state.text(node.attrs.source, false);
          state.closeBlock(node);
        },
        parse: {},
      },
    };
  },
});

export const SourceInline = Node.create({
  name: "sourceInline",
  group: "inline",
  inline: true,
  atom: true,
  selectable: true,

  addAttributes() {
    return { source: { default: "", rendered: false } };
  },

  parseHTML() {
    return [{ tag: `span[${SOURCE_INLINE_ATTRIBUTE}]`, priority: 100, getAttrs: (el: HTMLElement) => ({ source: el.getAttribute(SOURCE_INLINE_ATTRIBUTE) ?? "" }) }];
  },

  renderHTML({ node }) {
    return ["span", { class: "rich-source-inline", [SOURCE_INLINE_ATTRIBUTE]: node.attrs.source, title: KEPT_HINT, contenteditable: "false" }, node.attrs.source];
  },

  renderText({ node }) {
    return node.attrs.source;
  },

  addStorage() {
    return {
      markdown: {
        serialize(state: MarkdownWriter, node: PmNode) {
          state.text(node.attrs.source, false);
        },
        parse: {},
      },
    };
  },
});
