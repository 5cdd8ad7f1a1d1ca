import { afterEach, expect, it } from "vitest";
import type { Editor } from "@tiptap/core";
import { createTestEditor } from "../testing/testEditor";

let editor: Editor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
});

/** The pieces of the paragraph kept as written. */
function keptPieces(markdown: string): string[] {
  editor = createTestEditor(markdown);
  return [...editor.view.dom.querySelectorAll(".rich-source-inline")].map((piece) => piece.textContent ?? "");
}

it.each<[string, string, string[]]>([
  ["math between dollars, single and double", "The variance $\\sigma^2$ of $x_{n}$, and $$a^2 + b^2$$.", ["$\\sigma^2$", "$x_{n}$", "$$a^2 + b^2$$"]],
  ["a dollar in emphasis and another in code", "Set *$HOME/bin* first, then put `$PATH` in your profile.", []],
  ["a dollar before code that holds one", "Use $HOME or `echo $` here.", []],
  ["a dollar before emphasis that closes inside", "Cost $5 *or $6* now", []],
  ["a line break between the dollars", "A $HOME\nand $PATH", []],
  ["an escaped dollar opens nothing", "Not \\$x$ math", []],
  ["an escape inside math is kept as written", "Kept $a\\_b$ here", ["$a\\_b$"]],
  ["prices", "The ticket cost $12 and the book $30, fine.", []],
  ["a double dollar that does not close leaves a single one to open", "From $$a$ on", ["$a$"]],
])("%s", (_name, markdown, pieces) => {
  expect(keptPieces(markdown)).toEqual(pieces);
});
