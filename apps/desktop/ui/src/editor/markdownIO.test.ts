import { afterEach, describe, expect, it } from "vitest";
import { docToMarkdown, markdownToDoc } from "./markdownIO";
import { createTestEditor } from "./testing/testEditor";
import type { Editor } from "@tiptap/core";

let editor: Editor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
});

function roundTrip(markdown: string): string {
  editor = createTestEditor(markdown);
  return docToMarkdown(editor);
}

describe("markdown in and out", () => {
  // A document always ends in a paragraph (the editor keeps one for the caret after a list, heading, quote or
  // code block); that empty paragraph is written as an empty paragraph element and read back as one.
  const TRAILING = "\n\n<p></p>";

  it.each([
    ["heading 1", "# Title" + TRAILING],
    ["headings and text", "## Part\n\nSome text\n\n### Small" + TRAILING],
    ["bullets", "- one\n- two\n- three" + TRAILING],
    ["numbered", "1. one\n2. two" + TRAILING],
    ["nested bullets", "- one\n  - inner\n- two" + TRAILING],
    ["task list", "- [ ] open\n- [x] done" + TRAILING],
    ["task list inside text", "Plan\n\n- [ ] open\n- [x] done\n\nafter"],
    ["link", "See [the site](https://example.com) now"],
    ["mail link", "Write [me](mailto:me@example.com)"],
    ["inline code", "Run `npm ci` first"],
    ["fenced code", "```\nconst x = 1;\n\nreturn x;\n```" + TRAILING],
    ["emphasis", "**bold** and *italic* and ~~gone~~"],
    ["quote", "> a quote" + TRAILING],
    ["rule", "above\n\n---\n\nbelow"],
    ["highlight", "a <mark>marked</mark> word"],
    ["underline", "an <u>underlined</u> word"],
    ["empty paragraphs kept", "first\n\n<p></p>\n\n<p></p>\n\nsecond"],
  ])("%s", (_name, markdown) => {
    expect(roundTrip(markdown)).toBe(markdown);
  });

  it.each([
    ["a note ending in a list", "- one\n- two", "- one\n- two\n\n<p></p>"],
    ["star bullets", "* a\n* b\n\nend", "- a\n- b\n\nend"],
    ["underscore emphasis", "_it_ and __bold__", "*it* and **bold**"],
    ["upper-case check", "- [X] Done\n\nend", "- [x] Done\n\nend"],
    ["loose checklist", "- [ ] a\n\n- [ ] b\n\nend", "- [ ] a\n\n- [ ] b\n\nend"],
  ])("writes %s in the field's own form, stable on the next trip", (_name, markdown, written) => {
    expect(roundTrip(markdown)).toBe(written);
    editor?.destroy();
    expect(roundTrip(written)).toBe(written);
  });

  it("writes an empty or emptied field as empty text, so a cleared field counts as blank", () => {
    editor = createTestEditor("");
    expect(editor.state.doc.childCount).toBe(1);
    expect(editor.state.doc.firstChild?.type.name).toBe("paragraph");
    expect(docToMarkdown(editor)).toBe("");
    editor.destroy();
    editor = createTestEditor("some words");
    editor.chain().selectAll().deleteSelection().run();
    expect(docToMarkdown(editor)).toBe("");
    editor.destroy();
    expect(roundTrip("<p></p>\n\n<p></p>")).toBe("<p></p>\n\n<p></p>");
  });

  it("does not link bare addresses", () => {
    expect(roundTrip("visit https://example.com today")).toBe("visit https://example.com today");
    expect(editor!.getHTML()).not.toContain("<a");
  });
});

describe("markdown from notes is inert", () => {
  afterEach(() => {
    delete (window as unknown as { __pwned?: number }).__pwned;
  });

  it("drops scripts, event handlers, images and frames", () => {
    editor = createTestEditor(
      [
        "<script>window.__pwned = 1</script>",
        "",
        '<img src="http://example.invalid/x.png" onerror="window.__pwned = 2">',
        "",
        '<iframe src="http://example.invalid/"></iframe>',
        "",
        '<p onclick="window.__pwned = 3">text stays</p>',
      ].join("\n"),
    );
    const html = editor.getHTML();
    expect(html).not.toMatch(/<script|<img|<iframe|onerror|onclick/);
    expect(html).toContain("text stays");
    expect((window as unknown as { __pwned?: number }).__pwned).toBeUndefined();
    expect(document.querySelector("script:not([src]), img, iframe")).toBeNull();
  });

  it.each([
    ["markdown link", "[x](javascript:window.__pwned=1)"],
    ["html link", '<a href="javascript:window.__pwned=1">x</a>'],
    ["data link", '<a href="data:text/html,<script>1</script>">x</a>'],
  ])("keeps no unsafe link address (%s)", (_name, markdown) => {
    editor = createTestEditor(markdown);
    expect(editor.getHTML()).not.toMatch(/href="(javascript|data):/);
  });

  it("parses through a detached document, not the page", () => {
    editor = createTestEditor("# Title");
    const json = markdownToDoc(editor, '<img src="x" onerror="window.__pwned=1">hello');
    expect(JSON.stringify(json)).not.toContain("img");
    expect((window as unknown as { __pwned?: number }).__pwned).toBeUndefined();
  });
});
