import type { Editor } from "@tiptap/core";
import { TextSelection } from "@tiptap/pm/state";
import { afterEach, describe, expect, it } from "vitest";
import { docToMarkdown } from "../markdownIO";
import { TYPED_WORD, isExact, measureNote } from "../testing/markdownFidelity";
import { type Step, caretAt, positionOf, removeBlockWith, typeAfter } from "../testing/editSteps";
import { createTestEditor, typeText } from "../testing/testEditor";
import { createFieldWriter } from "./fieldWriter";

const fixtures = Object.entries(
  import.meta.glob<string>("./fixtures/*.md", { query: "?raw", import: "default", eager: true }),
).map(([path, text]) => [path.replace("./fixtures/", ""), text] as const);

describe("notes written elsewhere", () => {
  it("come with a few dozen fixtures", () => {
    expect(fixtures.length).toBeGreaterThanOrEqual(30);
  });

  it("count a block deleted with the separator before it as an edit that stays in its blocks", () => {
    const note = measureNote("Intro.\n\n\nTitle\n=====\n\nText here.\n", Infinity, ["deleteNextToEdit"]);
    expect(note.edits.map((edit) => [edit.confined, edit.exact])).toEqual([
      [true, true],
      [true, true],
    ]);
  });

  it.each(fixtures)("%s saves unchanged byte for byte, and a word typed into a paragraph changes only that word", (_name, text) => {
    const note = measureNote(text, Infinity, ["word"]);
    expect(note.roundTrip).toBe(text);
    for (const edit of note.edits) {
      expect({ paragraph: text.slice(edit.from, edit.to), confined: edit.confined, exact: edit.exact, written: edit.written }).toEqual({
        paragraph: text.slice(edit.from, edit.to),
        confined: true,
        exact: true,
        written: undefined,
      });
    }
  });
});

let editor: Editor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
});

describe("notes written elsewhere, inside lists and quotes", () => {
  /** Ends of the paragraphs that sit inside another block (list items, quotes). */
  function nestedParagraphEnds(e: Editor): number[] {
    const ends: number[] = [];
    e.state.doc.descendants((node, pos) => {
      if (node.type.name === "paragraph" && node.content.size > 0 && e.state.doc.resolve(pos).depth > 0) ends.push(pos + node.nodeSize - 1);
      return true;
    });
    return ends;
  }

  it.each(fixtures.filter(([, text]) => /^\s*([-*+]|\d+[.)]|>)\s/m.test(text)))("%s: a word typed into an item changes only that word", (_name, text) => {
    editor = createTestEditor(text);
    const before = editor.state;
    for (const end of nestedParagraphEnds(editor)) {
      editor.view.dispatch(before.tr.setSelection(TextSelection.create(before.doc, end)));
      typeText(editor, TYPED_WORD);
      const written = docToMarkdown(editor);
      expect({ at: end, exact: isExact(text, written, TYPED_WORD) }).toEqual({ at: end, exact: true });
      editor.view.updateState(before);
    }
  });
});

/** Enter at the end of a list item: a new item. */
const newItem = (at: string): Step => (e) => {
  caretAt(e, positionOf(e, at));
  e.commands.splitListItem("listItem");
};
const type = typeAfter;
const remove = removeBlockWith;

describe("editing next to what the field cannot edit", () => {
  const TABLE = "| Key | Value |\n|:----|------:|\n| `a` | <b>1</b> |";
  const HTML = '<p align="center">\n  <img src="logo.png" width="80">\n</p>';
  const FOOTNOTE = "[^1]: Said at the *meeting*.";
  const note = `Intro line.\n\n${TABLE}\n\nMiddle text.\n\n${HTML}\n\nAfter the html.\n\nClaim[^1] here.\n\n${FOOTNOTE}\n`;

  it.each<[string, Step[], string]>([
    ["typing before a table", [type("Intro line.", " More")], note.replace("Intro line.", "Intro line. More")],
    ["typing after a table", [type("Middle", " new")], note.replace("Middle text.", "Middle new text.")],
    ["typing next to an HTML block", [type("After the html.", " Yes.")], note.replace("After the html.", "After the html. Yes.")],
    ["typing next to a footnote", [type("here.", " Really.")], note.replace("here.", "here. Really.")],
    ["deleting the paragraph between a table and an HTML block", [remove("Middle text.")], note.replace("Middle text.\n\n", "")],
    ["deleting the paragraph before a table", [remove("Intro line.")], note.replace("Intro line.\n\n", "")],
  ])("%s leaves them intact", (_name, steps, expected) => {
    editor = createTestEditor(note);
    for (const step of steps) step(editor);
    const written = docToMarkdown(editor);
    for (const kept of [TABLE, HTML, FOOTNOTE]) expect(written).toContain(kept);
    expect(written).toBe(expected);
  });

  it("a new paragraph typed after a table is written between the blocks it stands between", () => {
    editor = createTestEditor(note);
    caretAt(editor, positionOf(editor, "Middle text."));
    editor.commands.splitBlock();
    typeText(editor, "Added.");
    expect(docToMarkdown(editor)).toBe(note.replace("Middle text.", "Middle text.\n\nAdded."));
  });
});

describe("a changed block keeps what it can", () => {
  it.each<[string, string, Step[], string]>([
    ["an item added to a star list keeps the star", "* one\n* two\n", [newItem("two"), (e) => typeText(e, "three")], "* one\n* two\n* three\n"],
    ["an item added to a parenthesis list keeps the parenthesis", "1) one\n2) two\n", [newItem("two"), (e) => typeText(e, "three")], "1) one\n2) two\n3) three\n"],
    ["a word typed into a wrapped paragraph keeps its lines", "Plain text files outlive\nthe programs that\nmade them.\n", [type("the programs", " (and formats)")], "Plain text files outlive\nthe programs (and formats) that\nmade them.\n"],
    ["a paragraph split at a line break keeps both lines", "First line with *emphasis*.\nSecond_line stays.\n", [(e) => {
      const at = positionOf(e, "emphasis.");
      e.view.dispatch(e.state.tr.setSelection(TextSelection.create(e.state.doc, at, at + 1)));
      e.commands.splitBlock();
    }], "First line with *emphasis*.\n\nSecond_line stays.\n"],
    ["two paragraphs joined keep their text", "Alpha `one`\n\nBeta_two\n", [(e) => {
      e.view.dispatch(e.state.tr.setSelection(TextSelection.create(e.state.doc, positionOf(e, "Alpha one") + 2)));
      e.commands.joinBackward();
    }], "Alpha `one`Beta_two\n"],
    ["a reference link keeps its reference", "See [the guide][g] and more.\n\n[g]: https://example.org/guide\n", [type("more", " text")], "See [the guide][g] and more text.\n\n[g]: https://example.org/guide\n"],
    ["typing inside a kept link's neighbour keeps the link", "Use [`npm run`](/commands/npm-run) daily.\n", [type("daily", " or weekly")], "Use [`npm run`](/commands/npm-run) daily or weekly.\n"],
    ["lines ending in CRLF keep their endings", "One\r\ntwo\r\n\r\n* a\r\n* b\r\n", [type("two", " more")], "One\r\ntwo more\r\n\r\n* a\r\n* b\r\n"],
  ])("%s", (_name, note, steps, expected) => {
    editor = createTestEditor(note);
    for (const step of steps) step(editor);
    expect(docToMarkdown(editor)).toBe(expected);
  });

  it("undoing every change gives back the note as it was", () => {
    const note = "* one\n* two\n\nSome _text_ here\\\nand there.\n";
    editor = createTestEditor(note);
    typeAfter("one", " more")(editor);
    typeAfter("there", " too")(editor);
    expect(docToMarkdown(editor)).not.toBe(note);
    while (editor.can().undo()) editor.commands.undo();
    expect(docToMarkdown(editor)).toBe(note);
  });

  it("writes a block anew with the note's markers", () => {
    editor = createTestEditor("_one_ and __two__\n\n+ a\n+ b\n\n3) c\n4) d\n\n* [ ] task\n");
    const blocks: string[] = [];
    editor.state.doc.forEach((node) => {
      if (node.type.name !== "paragraph" || node.content.size > 0) blocks.push(createFieldWriter(editor!).write(node));
    });
    expect(blocks).toEqual(["_one_ and __two__", "+ a\n+ b", "3) c\n4) d", "* [ ] task"]);
  });

  it("replacing the whole note writes the new text in the field's own form", () => {
    editor = createTestEditor("| t |\n|---|\n| 1 |\n\n* a\n");
    editor.commands.selectAll();
    editor.commands.deleteSelection();
    typeText(editor, "New *words*");
    // The typing rules make "*words*" italic; the note keeps its last line break.
    expect(docToMarkdown(editor)).toBe("New *words*\n");
  });
});

describe("what the field cannot edit is shown, read-only", () => {
  it("draws a table from its cells' text: code and emphasis as such, links as text, HTML as its source", () => {
    editor = createTestEditor("| Key | *Value* |\n|:----|------:|\n| `a` | <b>1</b> [x](https://example.org) |\n");
    const block = editor.view.dom.querySelector(".rich-source-block")!;
    expect(block.getAttribute("contenteditable")).toBe("false");
    expect(block.querySelector(".rich-source-label")?.textContent).toBe("Table");
    const cells = [...block.querySelectorAll("th, td")].map((c) => [c.tagName, c.innerHTML, (c as HTMLElement).style.textAlign]);
    expect(cells).toEqual([
      ["TH", "Key", "left"],
      ["TH", "<em>Value</em>", "right"],
      ["TD", "<code>a</code>", "left"],
      ["TD", "&lt;b&gt;1&lt;/b&gt; x", "right"],
    ]);
    expect(block.querySelector("b")).toBeNull();
  });

  it.each([
    ["HTML", "<details>\n<summary>More</summary>"],
    ["Footnote", "[^n]: A note."],
    ["Link definitions", "[a]: https://example.org"],
    ["Math", "$$\nx^2\n$$"],
    ["Front matter", "---\ntitle: Old\n---"],
  ])("shows %s as its source text", (label, source) => {
    editor = createTestEditor(`Text.\n\n${source}\n`);
    const block = editor.view.dom.querySelector(".rich-source-block")!;
    expect(block.querySelector(".rich-source-label")?.textContent).toBe(label);
    expect(block.querySelector(".rich-source-text")?.textContent).toBe(source);
  });

  it("shows inline pieces as their source text, not editable", () => {
    editor = createTestEditor("Press <kbd>Ctrl</kbd>, see ![logo](logo.png) and [docs](./docs.md), $x^2$ and note[^1].\n");
    const kept = [...editor.view.dom.querySelectorAll(".rich-source-inline")];
    expect(kept.map((k) => k.textContent)).toEqual(["<kbd>Ctrl</kbd>", "![logo](logo.png)", "[docs](./docs.md)", "$x^2$", "[^1]"]);
    expect(kept.every((k) => k.getAttribute("contenteditable") === "false")).toBe(true);
  });
});
