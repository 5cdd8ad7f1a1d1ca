import type { Editor } from "@tiptap/core";
import { TextSelection } from "@tiptap/pm/state";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeHost } from "../bridge/testing/fakeHost";
import { render, type Rendered, settle } from "../testing/render";
import { keyDown } from "../testing/userInput";
import { createTestEditor } from "./testing/testEditor";
import { pastedMarkdownSlice } from "./markdownIO";
import { RichTextarea, type RichTextareaProps } from "./RichTextarea";

let view: Rendered | null = null;
let host: FakeHost;
let uninstall: () => void;

beforeEach(() => {
  host = new FakeHost();
  host.handle("opener.open_url", () => null);
  uninstall = host.install();
});

afterEach(() => {
  view?.unmount();
  view = null;
  uninstall();
});

function field(props: Partial<RichTextareaProps> & { value: string }) {
  return <RichTextarea onValueChange={() => {}} {...props} />;
}

function proseMirror(): HTMLElement & { editor?: Editor } {
  return view!.container.querySelector(".ProseMirror") as HTMLElement & { editor?: Editor };
}

function editorOf(): Editor {
  const el = proseMirror() as unknown as { editor: Editor };
  return el.editor;
}

function footer(): string {
  return [...view!.container.querySelectorAll(".rich-textarea-footer span")].map((s) => s.textContent).join("|");
}

describe("RichTextarea", () => {
  it("starts empty with one paragraph, the placeholder and zero counts", async () => {
    view = await render(field({ value: "", placeholder: "Write here" }));
    const paragraphs = view.container.querySelectorAll(".rich-textarea-inner p");
    expect(paragraphs).toHaveLength(1);
    expect(paragraphs[0].getAttribute("data-placeholder")).toBe("Write here");
    expect(footer()).toBe("0 words|0 chars");
    expect(view.container.querySelector(".rich-textarea")).not.toBeNull();
  });

  it("counts the initial value without its markdown marks", async () => {
    view = await render(field({ value: "1. two words" }));
    expect(footer()).toBe("2 words|9 chars");
  });

  it("emits markdown after a user change and keeps the caret when its own output comes back", async () => {
    const onValueChange = vi.fn();
    view = await render(field({ value: "hello", onValueChange }));
    const editor = editorOf();
    await settle(() => {
      editor.commands.setTextSelection(6);
      editor.commands.insertContent(" **world**");
    });
    expect(onValueChange).toHaveBeenLastCalledWith("hello **world**");
    expect(footer()).toBe("2 words|11 chars");
    const caret = editor.state.selection.from;
    const before = editor.state.doc;
    await view.rerender(field({ value: "hello **world**\n", onValueChange }));
    expect(editor.state.doc).toBe(before);
    expect(editor.state.selection.from).toBe(caret);
    expect(onValueChange).toHaveBeenCalledTimes(1);
  });

  it("replaces the content with a different outside value without emitting", async () => {
    const onValueChange = vi.fn();
    view = await render(field({ value: "old", onValueChange }));
    await view.rerender(field({ value: "# New title", onValueChange }));
    expect(view.container.querySelector(".rich-textarea-inner h1")?.textContent).toBe("New title");
    expect(onValueChange).not.toHaveBeenCalled();
    // The heading and the empty paragraph after it, joined by a blank line.
    expect(footer()).toBe("2 words|11 chars");
  });

  it("keeps typed empty lines through a value that comes back from the host", async () => {
    let latest = "";
    view = await render(field({ value: "first", onValueChange: (v) => (latest = v) }));
    const editor = editorOf();
    await settle(() => {
      editor.commands.setTextSelection(6);
      editor.commands.splitBlock();
      editor.commands.splitBlock();
      editor.commands.splitBlock();
      editor.commands.insertContent("second");
    });
    expect(latest).toBe("first\n\n<p></p>\n\n<p></p>\n\nsecond");
    await view.rerender(field({ value: latest }));
    view.unmount();
    view = await render(field({ value: latest }));
    expect(view.container.querySelectorAll(".rich-textarea-inner p")).toHaveLength(4);
  });

  it("emits nothing while the user only looks, and only the changed paragraph when typing", async () => {
    const value = "* one\n* two\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nPress <kbd>Ctrl</kbd> and see [there](../x.md).\n\nLast   line\nwrapped.\n";
    const onValueChange = vi.fn();
    view = await render(field({ value, onValueChange }));
    const editor = editorOf();
    await settle(() => {
      editor.commands.focus("end", { scrollIntoView: false });
      editor.commands.selectAll();
      editor.commands.setTextSelection(3);
      editor.commands.blur();
    });
    expect(onValueChange).not.toHaveBeenCalled();
    expect(view.container.querySelector(".rich-source-block table")).not.toBeNull();

    const last = editor.state.doc.child(editor.state.doc.childCount - 1);
    await settle(() => {
      editor.commands.setTextSelection(editor.state.doc.content.size - last.nodeSize + 1);
      editor.commands.insertContent("First ");
    });
    expect(onValueChange).toHaveBeenLastCalledWith(value.replace("Last", "First Last"));
  });

  it("gives Enter, Escape and Ctrl+S to the host when it asks for them", async () => {
    const onEnterSubmit = vi.fn();
    const onEscape = vi.fn();
    const onCtrlSSubmit = vi.fn();
    view = await render(field({ value: "x", onEnterSubmit, onEscape, onCtrlSSubmit }));
    const dom = proseMirror();
    keyDown(dom, "Enter");
    keyDown(dom, "Escape");
    const save = keyDown(dom, "s", { ctrlKey: true });
    expect(onEnterSubmit).toHaveBeenCalledTimes(1);
    expect(onEscape).toHaveBeenCalledTimes(1);
    expect(onCtrlSSubmit).toHaveBeenCalledTimes(1);
    expect(save.defaultPrevented).toBe(true);
    expect(editorOf().state.doc.childCount).toBe(1);
  });

  it("hides the footer and does not edit when read-only", async () => {
    view = await render(field({ value: "text", readOnly: true }));
    expect(view.container.querySelector(".rich-textarea-footer")).toBeNull();
    expect(proseMirror().getAttribute("contenteditable")).toBe("false");
  });

  describe("links", () => {
    const md = "[site](https://example.com/a) [mail](mailto:me@example.com) [file](ftp://example.com/x)";

    function clickLink(text: string, init: MouseEventInit = {}): MouseEvent {
      const link = [...view!.container.querySelectorAll("a")].find((a) => a.textContent === text)!;
      const event = new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ...init });
      link.dispatchEvent(event);
      return event;
    }

    it("open web and mail addresses with the system from a read-only field, never navigating", async () => {
      view = await render(field({ value: md, readOnly: true }));
      const clicks = [clickLink("site"), clickLink("mail")];
      // Another address stays in the note as written and is shown as its text, never as a link.
      const kept = view.container.querySelector(".rich-source-inline")!;
      expect(kept.textContent).toBe("[file](ftp://example.com/x)");
      expect(kept.closest("a")).toBeNull();
      kept.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, button: 0 }));
      await settle();
      expect(clicks.every((c) => c.defaultPrevented)).toBe(true);
      expect(host.callsOf("opener.open_url")).toEqual([
        { url: "https://example.com/a" },
        { url: "mailto:me@example.com" },
      ]);
    });

    it("place the caret on a plain click while editing and open on Ctrl+click", async () => {
      view = await render(field({ value: md }));
      const plain = clickLink("site");
      await settle();
      expect(plain.defaultPrevented).toBe(true);
      expect(host.callsOf("opener.open_url")).toEqual([]);
      clickLink("site", { ctrlKey: true });
      await settle();
      expect(host.callsOf("opener.open_url")).toEqual([{ url: "https://example.com/a" }]);
    });
  });
});

describe("pasting plain text", () => {
  let editor: Editor;
  afterEach(() => editor.destroy());

  function caretContext() {
    editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, 1)));
    return editor.state.selection.$from;
  }

  it("reads markdown signs as markdown", () => {
    editor = createTestEditor("<p></p>");
    const slice = pastedMarkdownSlice(editor, "a **bold** word", caretContext(), false)!;
    const marks: string[] = [];
    slice.content.descendants((node) => {
      node.marks.forEach((m) => marks.push(`${m.type.name}:${node.text}`));
    });
    expect(marks).toEqual(["bold:bold"]);
  });

  it("leaves text without markdown signs and forced plain pastes to the editor", () => {
    editor = createTestEditor("<p></p>");
    expect(pastedMarkdownSlice(editor, "just words here", caretContext(), false)).toBeNull();
    expect(pastedMarkdownSlice(editor, "a **bold** word", caretContext(), true)).toBeNull();
  });
});
