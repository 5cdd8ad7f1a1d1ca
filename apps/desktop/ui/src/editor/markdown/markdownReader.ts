// The one configured markdown parser of the field: CommonMark with HTML, tables, strike-through and checklists, no
// automatic links and no hard breaks from single line breaks. Its tokens say which source lines each top-level block
// came from; inline pieces the field cannot hold arrive as `source_inline` tokens, and list and emphasis markers
// travel as attributes so that a block written again keeps them.

import MarkdownIt from "markdown-it";
import type { Renderer, StateCore, Token } from "markdown-it";
import taskLists from "markdown-it-task-lists";
import { inlineMathPlugin } from "./inlineMath";
import { inlineSourcePlugin } from "./inlineSource";
import { SOURCE_INLINE, keptInlinePlugin } from "./keptInline";
import { SOFT_BREAK_ATTRIBUTE, standsBetweenPieces } from "./softBreaks";

export const SOURCE_INLINE_ATTRIBUTE = "data-source-inline";
export const MARKER_ATTRIBUTE = "data-marker";

/** List bullets, ordered-list delimiters and emphasis markers as attributes of their elements. */
function markerAttributes(state: StateCore): void {
  const visit = (tokens: Token[]) => {
    for (const token of tokens) {
      if (token.children) visit(token.children);
      if (token.nesting !== 1 || !token.markup) continue;
      if (["bullet_list_open", "ordered_list_open", "em_open", "strong_open"].includes(token.type)) {
        token.attrSet(MARKER_ATTRIBUTE, token.markup);
      }
    }
  };
  visit(state.tokens);
}

type RenderRule = NonNullable<Renderer["rules"][string]>;

/** Block tags without the line break the renderer puts after them; soft breaks stay. */
function withoutTrailingNewline(rule: RenderRule): RenderRule {
  return (...args) => {
    const rendered = rule(...args);
    return rendered !== "\n" && rendered.endsWith("\n") ? rendered.slice(0, -1) : rendered;
  };
}

function createMarkdownReader(): MarkdownIt {
  const md = new MarkdownIt({ html: true, linkify: false, breaks: false, langPrefix: "language-" });
  md.use(taskLists);
  md.use(inlineSourcePlugin);
  md.use(keptInlinePlugin);
  md.use(inlineMathPlugin);
  md.core.ruler.push("marker_attributes", markerAttributes);

  const { rules } = md.renderer;
  for (const name of ["hardbreak", "fence", "code_block"]) rules[name] = withoutTrailingNewline(rules[name]!);
  rules.softbreak = (tokens, idx) => (standsBetweenPieces(tokens, idx) ? `<br ${SOFT_BREAK_ATTRIBUTE}="">` : "\n");
  const renderToken = md.renderer.renderToken.bind(md.renderer);
  md.renderer.renderToken = (tokens, idx, options) => {
    const rendered = renderToken(tokens, idx, options);
    return rendered.endsWith("\n") ? rendered.slice(0, -1) : rendered;
  };
  rules[SOURCE_INLINE] = (tokens, idx) => {
    const source = md.utils.escapeHtml(tokens[idx].content);
    return `<span ${SOURCE_INLINE_ATTRIBUTE}="${source}">${source}</span>`;
  };
  return md;
}

/** Configured once; parsing keeps no state between documents except what a call's `env` holds. */
export const markdownReader = createMarkdownReader();
