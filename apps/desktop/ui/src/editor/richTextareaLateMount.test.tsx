// On a busy machine the editor made while the field is drawn can be destroyed by its own timer before the field's
// effects run, and a new editor follows. The field must come up with its text and the focus all the same, instead
// of failing on the destroyed editor and taking the whole view down with it. (Where the focus lands is for the real
// window to show: this document never moves it.)
import type { Editor } from "@tiptap/core";
import { afterEach, describe, expect, it, vi } from "vitest";
import { render, type Rendered, settle } from "../testing/render";
import { RichTextarea } from "./RichTextarea";

// jsdom does no layout: ranges get empty rectangles, as a rich-text field's scrolling after a focus asks for them.
const rangeProto = Range.prototype as unknown as Record<string, unknown>;
rangeProto.getClientRects ??= () => [];
rangeProto.getBoundingClientRect ??= () => ({ top: 0, left: 0, right: 0, bottom: 0, width: 0, height: 0, x: 0, y: 0 });

type Moment = "while it is drawn" | "between its drawing and its effects";
const late = vi.hoisted(() => ({ destroyFirst: null as null | string, destroyed: 0 }));

vi.mock("@tiptap/react", async (importOriginal) => {
  const actual = await importOriginal<typeof import("@tiptap/react")>();
  const { useLayoutEffect } = await import("react");
  const destroy = (editor: { isDestroyed: boolean; destroy(): void } | null) => {
    if (!editor || editor.isDestroyed) return;
    late.destroyFirst = null;
    late.destroyed++;
    editor.destroy();
  };
  return {
    ...actual,
    // What the timer does when the mount comes later than it: the first editor is gone before any effect of the
    // field runs (a layout effect runs after the drawing and before every other effect).
    useEditor: (...args: Parameters<typeof actual.useEditor>) => {
      const editor = actual.useEditor(...args);
      if (late.destroyFirst === "while it is drawn") destroy(editor);
      useLayoutEffect(() => {
        if (late.destroyFirst === "between its drawing and its effects") destroy(editor);
      });
      return editor;
    },
  };
});

let view: Rendered | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
});

describe("a field whose first editor is destroyed before its effects run", () => {
  it.each<[Moment, { autoFocus: boolean; readOnly: boolean }]>([
    ["while it is drawn", { autoFocus: true, readOnly: false }],
    ["while it is drawn", { autoFocus: false, readOnly: true }],
    ["between its drawing and its effects", { autoFocus: true, readOnly: false }],
    ["between its drawing and its effects", { autoFocus: false, readOnly: true }],
  ])("destroyed %s, comes up with its text in a new editor (%o)", async (moment, options) => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    late.destroyFirst = moment;
    late.destroyed = 0;
    view = await render(<RichTextarea value={"A **draft** already begun."} onValueChange={() => {}} {...options} />);
    await settle(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(late.destroyed).toBe(1);
    const field = view.container.querySelector(".ProseMirror") as (HTMLElement & { editor?: Editor }) | null;
    expect(field).not.toBeNull();
    expect(field!.textContent).toBe("A draft already begun.");
    expect(field!.getAttribute("contenteditable")).toBe(String(!options.readOnly));
    expect(errors).not.toHaveBeenCalled();
    errors.mockRestore();
  });
});
