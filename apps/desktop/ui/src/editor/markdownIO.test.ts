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
  it.each([
    ["heading 1", "# Title"],
    ["headings and text", "## Part\n\nSome text\n\n### Small"],
    ["bullets", "- one\n- two\n- three"],
    ["numbered", "1. one\n2. two"],
    ["nested bullets", "- one\n  - inner\n- two"],
    ["task list", "- [ ] open\n- [x] done"],
    ["task list inside text", "Plan\n\n- [ ] open\n- [x] done\n\nafter"],
    ["link", "See [the site](https://example.com) now"],
    ["mail link", "Write [me](mailto:me@example.com)"],
    ["inline code", "Run `npm ci` first"],
    ["fenced code", "```\nconst x = 1;\n\nreturn x;\n```"],
    ["emphasis", "**bold** and *italic* and ~~gone~~"],
    ["quote", "> a quote"],
    ["rule", "above\n\n---\n\nbelow"],
    ["highlight", "a <mark>marked</mark> word"],
    ["underline", "an <u>underlined</u> word"],
    ["empty paragraphs kept", "first\n\n<p></p>\n\n<p></p>\n\nsecond"],
    ["star bullets", "* a\n* b\n\nend"],
    ["underscore emphasis", "_it_ and __bold__"],
    ["upper-case check", "- [X] Done\n\nend"],
    ["loose checklist", "- [ ] a\n\n- [ ] b\n\nend"],
    ["older notes ending in an empty paragraph", "- one\n- two\n\n<p></p>"],
  ])("%s comes back as it was", (_name, markdown) => {
    expect(roundTrip(markdown)).toBe(markdown);
  });

  it("writes what the user makes in the field's own form", () => {
    editor = createTestEditor("");
    editor
      .chain()
      .insertContent([
        { type: "heading", attrs: { level: 2 }, content: [{ type: "text", text: "Plan" }] },
        { type: "bulletList", content: [{ type: "listItem", content: [{ type: "paragraph", content: [{ type: "text", text: "one" }] }] }] },
        { type: "orderedList", content: [{ type: "listItem", content: [{ type: "paragraph", content: [{ type: "text", text: "first" }] }] }] },
        {
          type: "paragraph",
          content: [
            { type: "text", text: "an " },
            { type: "text", text: "it", marks: [{ type: "italic" }] },
            { type: "text", text: " and " },
            { type: "text", text: "bold", marks: [{ type: "bold" }] },
          ],
        },
        { type: "paragraph" },
        { type: "codeBlock", content: [{ type: "text", text: "x ```" }] },
      ])
      .run();
    expect(docToMarkdown(editor)).toBe("## Plan\n\n- one\n\n1. first\n\nan *it* and **bold**\n\n<p></p>\n\n````\nx ```\n````");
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

  const pwned = () => (window as unknown as { __pwned?: number }).__pwned;

  /** No element that runs, loads or links anything outside what the field allows, and no event handler attribute. */
  function expectInert(dom: Element) {
    // The editor's own caret helper is an image without an address.
    expect(dom.querySelector("script, img[src], iframe, object, embed, style, link")).toBeNull();
    for (const el of dom.querySelectorAll("*")) {
      expect([...el.attributes].filter((a) => a.name.startsWith("on"))).toEqual([]);
    }
    for (const a of dom.querySelectorAll("a")) expect(a.getAttribute("href")).toMatch(/^(https?|mailto):/);
  }

  it("shows scripts, event handlers, images and frames as their text, and writes them back unchanged", () => {
    const markdown = [
      "<script>window.__pwned = 1</script>",
      "",
      '<img src="http://example.invalid/x.png" onerror="window.__pwned = 2">',
      "",
      '<iframe src="http://example.invalid/"></iframe>',
      "",
      '<p onclick="window.__pwned = 3">text stays</p>',
      "",
      'inline <img src=x onerror="window.__pwned = 4"> and <b onmouseover="window.__pwned = 5">bold</b>',
    ].join("\n");
    editor = createTestEditor(markdown);
    expectInert(editor.view.dom);
    expect(editor.view.dom.textContent).toContain('<p onclick="window.__pwned = 3">text stays</p>');
    expect(editor.view.dom.textContent).toContain("<b onmouseover");
    expect(pwned()).toBeUndefined();
    expect(document.querySelector("script:not([src]), img, iframe")).toBeNull();
    expect(docToMarkdown(editor)).toBe(markdown);
  });

  it.each([
    ["markdown link", "[x](javascript:window.__pwned=1)"],
    ["html link", '<a href="javascript:window.__pwned=1">x</a>'],
    ["data link", '<a href="data:text/html,<script>1</script>">x</a>'],
    ["relative link", "[x](../notes/other.md)"],
    ["file link", "[x](file:///etc/passwd)"],
  ])("makes no link of an address the field does not open, and keeps it in the note (%s)", (_name, markdown) => {
    editor = createTestEditor(markdown);
    expectInert(editor.view.dom);
    expect(editor.view.dom.querySelector("a")).toBeNull();
    expect(editor.view.dom.textContent).toContain("x");
    expect(docToMarkdown(editor)).toBe(markdown);
  });

  it("parses through a detached document, not the page", () => {
    editor = createTestEditor("# Title");
    const json = markdownToDoc(editor, '<img src="x" onerror="window.__pwned=1">hello');
    expect(json.content?.[0]?.content?.[0]).toEqual({ type: "sourceInline", attrs: { source: '<img src="x" onerror="window.__pwned=1">' } });
    expect(pwned()).toBeUndefined();
    expect(document.querySelector("img")).toBeNull();
  });
});
