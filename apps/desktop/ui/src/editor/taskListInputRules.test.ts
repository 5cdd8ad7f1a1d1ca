import type { Editor } from "@tiptap/core";
import { TextSelection } from "@tiptap/pm/state";
import { afterEach, describe, expect, it } from "vitest";
import { docToMarkdown } from "./markdownIO";
import { createTestEditor, typeText } from "./testing/testEditor";

let editor: Editor;
afterEach(() => editor?.destroy());

/** Puts the caret at the start of the block whose text is `text`. */
function caretAtStartOf(text: string): void {
  let found = -1;
  editor.state.doc.descendants((node, pos) => {
    if (found < 0 && node.isTextblock && node.textContent === text) found = pos + 1;
  });
  if (found < 0) throw new Error(`no block ${text}`);
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, found)));
}

function topLevelTypes(): string[] {
  const types: string[] = [];
  editor.state.doc.forEach((node) => types.push(`${node.type.name}:${node.childCount}`));
  return types;
}

describe("checklist typing rule", () => {
  it("turns a paragraph into an unchecked checklist item", () => {
    editor = createTestEditor("before\n\n<p></p>");
    editor.commands.focus("end");
    typeText(editor, "[ ] ");
    expect(topLevelTypes()).toEqual(["paragraph:1", "taskList:1", "paragraph:0"]);
    expect(editor.state.selection.$from.parent.type.name).toBe("paragraph");
    expect(editor.state.selection.$from.node(-1).type.name).toBe("taskItem");
    typeText(editor, "milk");
    expect(docToMarkdown(editor)).toBe("before\n\n- [ ] milk\n\n<p></p>");
  });

  it("replaces a one-item bullet list with a checked checklist", () => {
    editor = createTestEditor("- only\n\nafter");
    caretAtStartOf("only");
    typeText(editor, "[X] ");
    expect(topLevelTypes()).toEqual(["taskList:1", "paragraph:1"]);
    expect(editor.state.doc.firstChild?.firstChild?.attrs.checked).toBe(true);
  });

  it("splits a longer bullet list around the item", () => {
    editor = createTestEditor("- a\n- b\n- c\n\nend");
    caretAtStartOf("b");
    typeText(editor, "[x] ");
    expect(topLevelTypes()).toEqual(["bulletList:1", "taskList:1", "bulletList:1", "paragraph:1"]);
    const item = editor.state.doc.child(1).firstChild!;
    expect(item.attrs.checked).toBe(true);
    expect(item.textContent).toBe("");
    expect(editor.state.selection.$from.node(-1).type.name).toBe("taskItem");
  });

  it("leaves other text as typed", () => {
    editor = createTestEditor("<p></p>");
    editor.commands.focus("end");
    typeText(editor, "[y] ");
    expect(editor.state.doc.textContent).toBe("[y] ");
  });
});
