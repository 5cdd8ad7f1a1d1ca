import type { Editor } from "@tiptap/core";
import { afterEach, describe, expect, it } from "vitest";
import { docToMarkdown } from "../markdownIO";
import { type Step, cutAndPasteItem, onText, press, pressAt, removeBlock, selectBlock, typeAfter, typing } from "../testing/editSteps";
import { createTestEditor } from "../testing/testEditor";

let editor: Editor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
});

function edited(note: string, steps: Step[]): string {
  editor = createTestEditor(note);
  for (const step of steps) step(editor);
  return docToMarkdown(editor);
}

const enterAfter = (at: string) => pressAt("Enter", at);

/** The note written, as the field writes it after each change. */
const save: Step = (editor) => void docToMarkdown(editor);

describe("Enter in a list item leaves every other item as written", () => {
  it.each<[string, string, Step[], string]>([
    [
      "links and embeds between double brackets, a box inside text, bold around code",
      "- See [[Page one]] and ![[icon.svg#icon]]\n- a box [ ] inside, **`as`** keyword\n- last [[Page|two]]\n",
      [enterAfter("keyword"), typing("new")],
      "- See [[Page one]] and ![[icon.svg#icon]]\n- a box [ ] inside, **`as`** keyword\n- new\n- last [[Page|two]]\n",
    ],
    [
      "items nested with tabs, the new one indented like its neighbours",
      "- parent [[x]]\n\t- child one\n\t- child two [[y]]\n- after\n",
      [enterAfter("child one"), typing("new")],
      "- parent [[x]]\n\t- child one\n\t- new\n\t- child two [[y]]\n- after\n",
    ],
    [
      "hard-wrapped items keep their lines",
      "* a long item that goes on\n  over a second line [[x]]\n* short\n",
      [enterAfter("short"), typing("new")],
      "* a long item that goes on\n  over a second line [[x]]\n* short\n* new\n",
    ],
    [
      "a numbered list counts on after the new item",
      "1. one\n2. two [[x]]\n3. three\n",
      [enterAfter("two \uFFFC"), typing("new")],
      "1. one\n2. two [[x]]\n3. new\n4. three\n",
    ],
    [
      "a list numbered all alike stays so",
      "1) one\n1) two\n",
      [enterAfter("one"), typing("new")],
      "1) one\n1) new\n1) two\n",
    ],
    [
      "a checklist item gets an empty box, the spacing of its neighbour",
      "-   [x] done [[a]]\n-   [ ] open\n",
      [enterAfter("done \uFFFC"), typing("new")],
      "-   [x] done [[a]]\n-   [ ] new\n-   [ ] open\n",
    ],
    [
      "a loose list keeps its empty lines",
      "- one [[a]]\n\n- two\n",
      [enterAfter("one \uFFFC"), typing("new")],
      "- one [[a]]\n\n- new\n\n- two\n",
    ],
    [
      "an item in a quote",
      "> - one [[a]]\n> - two\n",
      [enterAfter("one \uFFFC"), typing("new")],
      "> - one [[a]]\n> - new\n> - two\n",
    ],
    [
      "checklist and plain items in one list",
      "- [ ] a [[x]]\n\t- [ ] b\n\t- plain c\n- [x] d\n",
      [enterAfter("b"), typing("new")],
      "- [ ] a [[x]]\n\t- [ ] b\n\t- [ ] new\n\t- plain c\n- [x] d\n",
    ],
    [
      "Enter after a sentence: the new item's text starts at its marker and what is nested stays in it",
      "* Tell us about your system. For instance:\n\n   - What [[OS]]\n   - Which C library\n\n  And more.\n",
      [enterAfter("system.")],
      "* Tell us about your system.\n* For instance:\n\n   - What [[OS]]\n   - Which C library\n\n  And more.\n",
    ],
    [
      "items nested with tabs under an item whose own lines are indented by spaces",
      "4) first [[a]]\n   backwards\n\t1. one\n\t\t- cert\n\t2. two\n\t3. three\n5) five\n",
      [enterAfter("cert"), typing("new"), enterAfter("two"), typing("added")],
      "4) first [[a]]\n   backwards\n\t1. one\n\t\t- cert\n\t\t- new\n\t2. two\n\t3. added\n\t4. three\n5) five\n",
    ],
    [
      "checklist and plain items nested in a checklist item",
      "* [ ] Fix it [[a]].\n  * See notes\n  * [ ] Make archie\n  * Install openssl\n* [ ] Let\n",
      [enterAfter("archie"), typing("new")],
      "* [ ] Fix it [[a]].\n  * See notes\n  * [ ] Make archie\n  * [ ] new\n  * Install openssl\n* [ ] Let\n",
    ],
    [
      "a comment after a link survives",
      "- [crates.io](https://crates.io/)<!-- ignore --> registry\n- two\n",
      [enterAfter("two"), typing("new")],
      "- [crates.io](https://crates.io/)<!-- ignore --> registry\n- two\n- new\n",
    ],
  ])("%s", (_name, note, steps, expected) => {
    expect(edited(note, steps)).toBe(expected);
  });
});

describe("edits stay in the blocks they touch", () => {
  const NOTE = "Daily notes is a [[Core plugins|core plugin]] that\nopens a note for today.\n\n- [[a]]\n- ![[b.png]]\n\nSecond **`code`** para\nwrapped [there].\n";
  const PARAGRAPHS = "First [[a]] para.\n\nSecond ![[b]] para\nwrapped [x].\n\nThird.\n";
  it.each<[string, string, Step[], string]>([
    ["Enter in a paragraph splits it where the caret is", NOTE, [enterAfter("a note ")], NOTE.replace("opens a note for today.", "opens a note \n\nfor today.")],
    [
      "the separators around a split paragraph stay",
      "![[top.png]]\n\n\nOne [[a]] two.\n\n\n- item\n",
      [enterAfter("One \uFFFC ")],
      "![[top.png]]\n\n\nOne [[a]] \n\ntwo.\n\n\n- item\n",
    ],
    [
      "a block typed in after a read-only one takes the separator it was put before",
      "| a |\n|---|\n| 1 |\n\n\nAfter.\n",
      [selectBlock(0), typing("x")],
      "| a |\n|---|\n| 1 |\n\nx\n\n\nAfter.\n",
    ],
    [
      "Backspace at a paragraph's start joins it to the last item before, both texts kept",
      NOTE,
      [pressAt("Backspace", "Second", false)],
      NOTE.replace("- ![[b.png]]\n\nSecond", "- ![[b.png]]Second"),
    ],
    [
      "Enter in a quote's paragraph keeps the quote's other lines",
      "> [!note] Title\n> quote [[a]] here\n> more [x]\n",
      [enterAfter("here"), typing("new")],
      "> [!note] Title\n> quote [[a]] here\n>\n> new\n> more [x]\n",
    ],
    [
      "Backspace at a paragraph's start joins it to the paragraph before",
      PARAGRAPHS,
      [pressAt("Backspace", "Second", false)],
      "First [[a]] para.Second ![[b]] para\nwrapped [x].\n\nThird.\n",
    ],
    [
      "Backspace at an underlined heading's start joins it to the paragraph before; the next paragraph stays apart",
      "Intro [x] line.\n\nTitle\n-----\nNext para.\n",
      [pressAt("Backspace", "Title", false)],
      "Intro [x] line.Title\n\nNext para.\n",
    ],
    [
      "deleting the paragraph before an edited embed line",
      "![[top.png]]\n\nGone.\n\n\nNext.\n",
      [typeAfter("\uFFFC", " edited"), removeBlock(1)],
      "![[top.png]] edited\n\n\nNext.\n",
    ],
    [
      "deleting the block before the one being edited",
      NOTE,
      [typeAfter("wrapped", " and typed"), removeBlock(1)],
      NOTE.replace("- [[a]]\n- ![[b.png]]\n\n", "").replace("wrapped [there]", "wrapped and typed [there]"),
    ],
    [
      "deleting the block after the one being edited",
      NOTE,
      [typeAfter("today.", " Yes."), removeBlock(1)],
      NOTE.replace("- [[a]]\n- ![[b.png]]\n\n", "").replace("today.", "today. Yes."),
    ],
  ])("%s", (_name, note, steps, expected) => {
    expect(edited(note, steps)).toBe(expected);
  });
});

describe("a pause after a typed space writes only what was typed", () => {
  it.each<[string, string, string]>([
    ["a paragraph with links between double brackets", "Daily notes is a [[Core plugins|core plugin]]\n", "Daily notes is a [[Core plugins|core plugin]] and \n"],
    ["a callout", "> [!note] Title\n> text\n", "> [!note] Title\n> text and \n"],
    ["a line that is one embed", "![[icon.svg]]\n", "![[icon.svg]] and \n"],
    ["a list item", "- [[a]] one\n- two\n", "- [[a]] one and \n- two\n"],
  ])("%s", (_name, note, expected) => {
    editor = createTestEditor(note);
    let end = -1;
    editor.state.doc.descendants((node, pos) => {
      if (end === -1 && node.isTextblock) end = pos + node.nodeSize - 1;
      return end === -1;
    });
    editor.commands.setTextSelection(end);
    typing(" and ")(editor);
    expect(docToMarkdown(editor)).toBe(expected);
  });
});

describe("bold or a link next to a hard break keeps the break", () => {
  const NOTE = "Line one ends here  \nline two [[x]]\\\nthird line\n";
  it.each<[string, Step, string]>([
    ["bold before a break of two spaces", onText("here", (e) => e.commands.toggleBold()), "Line one ends **here**  \nline two [[x]]\\\nthird line\n"],
    ["bold after a break", onText("third", (e) => e.commands.toggleBold()), "Line one ends here  \nline two [[x]]\\\n**third** line\n"],
    [
      "a link after a break",
      onText("line two", (e) => e.commands.setLink({ href: "https://example.org/" })),
      "Line one ends here  \n[line two](https://example.org/) [[x]]\\\nthird line\n",
    ],
  ])("%s", (_name, step, expected) => {
    expect(edited(NOTE, [step])).toBe(expected);
  });
});

describe("a read-only block a click selected", () => {
  const TABLE = "| a | b |\n|---|---|\n| 1 | 2 |";
  const NOTE = `Before.\n\n${TABLE}\n\nAfter.\n`;

  it("is never replaced by a key: the letter goes after it", () => {
    expect(edited(NOTE, [selectBlock(1), typing("x")])).toBe(`Before.\n\n${TABLE}\n\nx\n\nAfter.\n`);
    expect(editor!.state.selection.from).toBe(editor!.state.doc.child(0).nodeSize + editor!.state.doc.child(1).nodeSize + 2);
  });

  it("goes with Delete or Backspace, and comes back with undo", () => {
    for (const key of ["Delete", "Backspace"]) {
      expect(edited(NOTE, [selectBlock(1), press(key)])).toBe("Before.\n\nAfter.\n");
      editor!.commands.undo();
      expect(docToMarkdown(editor!)).toBe(NOTE);
      editor!.destroy();
      editor = null;
    }
  });

  it("keeps an inline piece too: the letter goes after it", () => {
    editor = createTestEditor("See [[Page]] here.\n");
    // The piece stands after "See " in the first paragraph.
    editor.commands.setNodeSelection(1 + "See ".length);
    typing("!")(editor);
    expect(docToMarkdown(editor)).toBe("See [[Page]]! here.\n");
  });
});

describe("links are only where the user makes them", () => {
  it("a bare domain that ends the first block stays text through the first edit", () => {
    expect(edited("Published on Crates.io\n\nMore text.\n", [typeAfter("More text.", " Yes.")])).toBe("Published on Crates.io\n\nMore text. Yes.\n");
  });

  it("a typed address stays text", () => {
    expect(edited("Text\n", [typeAfter("Text", " see https://example.org/ now")])).toBe("Text see https://example.org/ now\n");
  });
});

describe("what the field cannot represent is kept as an inline piece", () => {
  it("shows links and embeds between double brackets, callout markers, bracketed text and bold around code as written", () => {
    editor = createTestEditor("> [!tip]- See [[Page|the page]], ![[icon.svg#icon]], [options] and **`as`** or _`x` y_.\n");
    const kept = [...editor.view.dom.querySelectorAll(".rich-source-inline")].map((k) => k.textContent);
    expect(kept).toEqual(["[!tip]", "[[Page|the page]]", "![[icon.svg#icon]]", "[options]", "**`as`**", "_`x` y_"]);
  });

  it("keeps a numbered checklist, which the field's checklists cannot be, as written", () => {
    const note = "- [ ] a [[x]]\n\t1. [ ] b\n\t2. [x] c\n\nText\n";
    expect(edited(note, [typeAfter("Text", " more"), enterAfter("more"), typing("new")])).toBe(note.replace("Text", "Text more\n\nnew"));
    expect(editor!.state.doc.firstChild!.type.name).toBe("sourceBlock");
  });

  it("reads checklist and plain items nested in one list as a list per run, with no empty checklist item", () => {
    editor = createTestEditor("- [ ] a\n  - plain b\n  - [x] c\n  - plain d\n");
    expect(editor.state.doc.firstChild!.toString()).toBe(
      'taskList(taskItem(paragraph("a"), bulletList(listItem(paragraph("plain b"))), taskList(taskItem(paragraph("c"))), bulletList(listItem(paragraph("plain d")))))',
    );
  });

  it("keeps bold around code in a checklist item as written, through a change to the item", () => {
    expect(edited("- [ ] this **`flaw`** was introduced\n- [x] done\n", [typeAfter("introduced", " late")])).toBe(
      "- [ ] this **`flaw`** was introduced late\n- [x] done\n",
    );
    expect([...editor!.view.dom.querySelectorAll(".rich-source-inline")].map((k) => k.textContent)).toEqual(["**`flaw`**"]);
  });

  it("leaves a checklist's box to the checklist", () => {
    editor = createTestEditor("- [ ] open [ ] box\n");
    expect(editor.state.doc.firstChild!.type.name).toBe("taskList");
    expect([...editor.view.dom.querySelectorAll(".rich-source-inline")].map((k) => k.textContent)).toEqual(["[ ]"]);
  });
});

describe("keys are pressed as the window presses them", () => {
  // The same keys on the same lists in the real window give the same files (notes-fidelity.e2e.mjs).
  const LISTS = "- first\n- second\n\nThen:\n\n- top\n  - middle one\n  - middle two\n  - middle three\n- end\n";
  it.each<[string, Step[], string]>([
    ["Backspace twice at an item's start joins it to the item before", [pressAt("Backspace", "second", false), press("Backspace")], LISTS.replace("- first\n- second", "- firstsecond")],
    ["Shift+Tab on a middle nested item lifts it and takes the items after it along", [pressAt("Shift-Tab", "middle two", false)], LISTS.replace("  - middle two", "- middle two")],
  ])("%s", (_name, steps, expected) => {
    expect(edited(LISTS, steps)).toBe(expected);
  });
});

describe("a dollar sign next to code or emphasis is no math", () => {
  const NOTE = "Set *$HOME/bin* first, then put `$PATH` in your profile.\n\nNext step.\n";
  it("reads emphasis and code as such, and a join keeps both texts", () => {
    expect(edited(NOTE, [pressAt("Backspace", "Next", false)])).toBe("Set *$HOME/bin* first, then put `$PATH` in your profile.Next step.\n");
    expect(editor!.state.doc.firstChild!.toString()).toBe('paragraph("Set ", italic("$HOME/bin"), " first, then put ", code("$PATH"), " in your profile.Next step.")');
  });

  it("a word typed into it changes only that word", () => {
    expect(edited(NOTE, [typeAfter("first,", " always")])).toBe(NOTE.replace("first,", "first, always"));
  });
});

describe("a line break between two pieces stays a line break", () => {
  it.each<[string, string, Step[], string]>([
    ["links between double brackets one per line, a key typed after one", "[[A]]\n[[B]]\n[[C]]\n", [typeAfter("\uFFFC", "x")], "[[A]]x\n[[B]]\n[[C]]\n"],
    ["a table of contents, a word typed at its end", "[Install](#install)\n[Usage](#usage)\n", [typeAfter("\uFFFC\n\uFFFC", " more")], "[Install](#install)\n[Usage](#usage) more\n"],
    ["emphasis on two lines, joined to the paragraph after", "*one*\n**two**\n\nthree\n", [pressAt("Backspace", "three", false)], "*one*\n**two**three\n"],
    ["a line that starts like a list after the break stays in the paragraph", "[[A]]\n[[B]]\n", [typeAfter("\uFFFC\n", "- x ")], "[[A]]\n\\- x [[B]]\n"],
  ])("%s", (_name, note, steps, expected) => {
    expect(edited(note, steps)).toBe(expected);
  });

  it("is shown as a line break", () => {
    editor = createTestEditor("[[A]]\n[[B]]\n[[C]]\n");
    expect(editor.view.dom.querySelectorAll("p > br:not(.ProseMirror-trailingBreak)").length).toBe(2);
  });
});

describe("bold or a link next to a line break keeps the lines as written", () => {
  it.each<[string, string, Step, string]>([
    ["bold before code at the break", "Run the word\n`make` go home\n", onText("word", (e) => e.commands.toggleBold()), "Run the **word**\n`make` go home\n"],
    ["a link before code at the break", "Run the word\n`make` go home\n", onText("word", (e) => e.commands.setLink({ href: "https://example.org/" })), "Run the [word](https://example.org/)\n`make` go home\n"],
    [
      "bold before a reference link at the break",
      "the word\n[the guide][g] go\n\n[g]: https://example.org/g\n",
      onText("word", (e) => e.commands.toggleBold()),
      "the **word**\n[the guide][g] go\n\n[g]: https://example.org/g\n",
    ],
    ["bold after bold at the break", "**b**\nnext word\n", onText("next", (e) => e.commands.toggleBold()), "**b**\n**next** word\n"],
    ["a link after code at the break", "`x`\nnext word\n", onText("next", (e) => e.commands.setLink({ href: "https://example.org/" })), "`x`\n[next](https://example.org/) word\n"],
  ])("%s", (_name, note, step, expected) => {
    expect(edited(note, [step])).toBe(expected);
  });
});

describe("a join writes markers that read back the same", () => {
  it.each<[string, string, Step[], string]>([
    ["bold with underscores before the joined word", "Click the __Save__\n\nbutton now.\n", [pressAt("Backspace", "button", false)], "Click the **Save**button now.\n"],
    ["emphasis with an underscore before the joined word", "Click the _Save_\n\nbutton now.\n", [pressAt("Backspace", "button", false)], "Click the *Save*button now.\n"],
    ["bold with underscores after the joined word", "Click the\n\n__Save__ button now.\n", [pressAt("Backspace", "Save", false)], "Click the**Save** button now.\n"],
    ["underscores with space around them stay", "Click the __Save__ button\n\nnow.\n", [pressAt("Backspace", "now", false)], "Click the __Save__ buttonnow.\n"],
    [
      "bold no marker could close before the joined word, in a nested item: both texts side by side, the rest as written",
      "1) a [[x]]\n   b\n2) c\n   * Add **feature.**\n\nIf the option\nis read.\n",
      [pressAt("Backspace", "If", false)],
      "1) a [[x]]\n   b\n2) c\n   * Add **feature.**If the option\nis read.\n",
    ],
  ])("%s", (_name, note, steps, expected) => {
    expect(edited(note, steps)).toBe(expected);
  });
});

describe("callouts", () => {
  it.each<[string, string, Step[], string]>([
    ["a pause at the end of a bare callout's title line", "> [!tip]\n> Body text\n", [typeAfter("\uFFFC", " Title ")], "> [!tip] Title \n> Body text\n"],
    ["a pause at the end of a callout's title line", "> [!note] Title\n> Body text\n", [typeAfter("Title", " and ")], "> [!note] Title and \n> Body text\n"],
    ["typing on after a pause at the end of a bare callout's title line", "> [!tip]\n> Body text\n", [typeAfter("\uFFFC", " Title "), typing("more")], "> [!tip] Title more\n> Body text\n"],
    ["words typed at the end of a callout's title line", "> [!note] Title\n> Body text\n", [typeAfter("Title", " and more")], "> [!note] Title and more\n> Body text\n"],
    [
      "words typed at the end of a callout's title line stay there while another paragraph is edited",
      "> [!note] Title\n> Body text\n\nAfter.\n",
      [typeAfter("Title", " and more"), save, typeAfter("After.", " Done.")],
      "> [!note] Title and more\n> Body text\n\nAfter. Done.\n",
    ],
    ["a word typed at the start of a callout's body line", "> [!note] Title\n> Body text\n", [typeAfter("Title ", "New ")], "> [!note] Title\n> New Body text\n"],
    ["likewise in a wrapped paragraph, a word at a line's end", "one\ntwo\n", [typeAfter("one", " more")], "one more\ntwo\n"],
    ["likewise in a wrapped paragraph, a word at a line's start", "one\ntwo\n", [typeAfter("one ", "and ")], "one\nand two\n"],
    [
      "Backspace twice at an item's start in a callout's list",
      "> [!note] Title\n> - a\n> - b\n\nAfter.\n",
      [pressAt("Backspace", "b", false), press("Backspace")],
      "> [!note] Title\n> - ab\n\nAfter.\n",
    ],
  ])("%s", (_name, note, steps, expected) => {
    expect(edited(note, steps)).toBe(expected);
  });
});

describe("an item moved keeps its text", () => {
  it.each<[string, string, Step[], string]>([
    [
      "Tab on an item with a hard break and an escape",
      "- a\n- b with a break  \n  second line and a\\_b\n- c\n",
      [pressAt("Tab", "b with", false)],
      "- a\n  - b with a break  \n    second line and a\\_b\n- c\n",
    ],
    [
      "Tab on an item whose child has an escape and a break",
      "- a\n- b\n  - child 1\\. with a\\_b and\\\n    break\n- c\n",
      [pressAt("Tab", "b", false)],
      "- a\n  - b\n    - child 1\\. with a\\_b and\\\n      break\n- c\n",
    ],
    [
      "Shift+Tab on a nested item with a hard break",
      "- a\n  - b with a break  \n    second line and a\\_b\n  - c\n",
      [pressAt("Shift-Tab", "b with", false)],
      "- a\n- b with a break  \n  second line and a\\_b\n  - c\n",
    ],
    [
      "Shift+Tab on a middle nested item takes the next one along with its escape",
      "- a\n  - b\n  - c with a\\_b\n  - d 1\\. x\n- e\n",
      [pressAt("Shift-Tab", "c with", false)],
      "- a\n  - b\n- c with a\\_b\n  - d 1\\. x\n- e\n",
    ],
    [
      "cut and pasted after another item",
      "- a\n- b with a break  \n  second line and a\\_b\n  - child 1\\. x\n- c\n",
      [cutAndPasteItem("b with", "c")],
      "- a\n- c\n- b with a break  \n  second line and a\\_b\n  - child 1\\. x\n",
    ],
    ["cut and pasted with its emphasis markers", "1) a\n2) __b__ _x_\n3) c\n", [cutAndPasteItem("x", "c")], "1) a\n2) c\n3) __b__ _x_\n"],
  ])("%s", (_name, note, steps, expected) => {
    expect(edited(note, steps)).toBe(expected);
  });
});

describe("an empty item is written as an empty item", () => {
  it.each<[string, string, Step[], string]>([
    ["Enter at the end of an item, written before a key follows", "- a\n- b\n", [enterAfter("a")], "- a\n-\n- b\n"],
    ["Enter at the end of a numbered list", "1. a\n2. b\n", [enterAfter("b")], "1. a\n2. b\n3.\n"],
    ["an empty item as read, next to an edit", "- a\n-\n- b\n", [typeAfter("a", "x")], "- ax\n-\n- b\n"],
  ])("%s", (_name, note, steps, expected) => {
    expect(edited(note, steps)).toBe(expected);
  });
});
