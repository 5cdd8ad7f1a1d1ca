import { describe, expect, it, vi } from "vitest";
import { type FieldKeyHandlers, handleFieldKey } from "./fieldKeys";

function key(k: string, mods: Partial<Record<"shiftKey" | "ctrlKey" | "metaKey" | "altKey", boolean>> = {}) {
  return { key: k, shiftKey: false, ctrlKey: false, metaKey: false, ...mods, preventDefault: vi.fn() };
}

function allHandlers() {
  return {
    onEnterSubmit: vi.fn(),
    onCtrlEnterSubmit: vi.fn(),
    onEscape: vi.fn(),
    onCtrlSSubmit: vi.fn(),
  } satisfies FieldKeyHandlers;
}

describe("field keys", () => {
  it.each([
    ["Escape", key("Escape"), "onEscape"],
    ["Enter", key("Enter"), "onEnterSubmit"],
    ["Alt+Enter", key("Enter", { altKey: true }), "onEnterSubmit"],
    ["Ctrl+Enter", key("Enter", { ctrlKey: true }), "onCtrlEnterSubmit"],
    ["Cmd+Enter", key("Enter", { metaKey: true }), "onCtrlEnterSubmit"],
    ["Ctrl+S", key("s", { ctrlKey: true }), "onCtrlSSubmit"],
    ["Cmd+S", key("s", { metaKey: true }), "onCtrlSSubmit"],
  ] as const)("%s calls %s and is consumed", (_name, event, handler) => {
    const handlers = allHandlers();
    expect(handleFieldKey(event, handlers)).toBe(true);
    expect(handlers[handler]).toHaveBeenCalledTimes(1);
    const others = Object.entries(handlers).filter(([name]) => name !== handler);
    for (const [, fn] of others) expect(fn).not.toHaveBeenCalled();
  });

  it.each([
    ["Shift+Enter", key("Enter", { shiftKey: true })],
    ["Ctrl+Shift+S", key("s", { ctrlKey: true, shiftKey: true })],
    ["Ctrl+capital S", key("S", { ctrlKey: true })],
    ["a letter", key("a")],
  ])("%s is left to the editor", (_name, event) => {
    const handlers = allHandlers();
    expect(handleFieldKey(event, handlers)).toBe(false);
    for (const fn of Object.values(handlers)) expect(fn).not.toHaveBeenCalled();
  });

  it("consumes Escape even without a handler, and leaves Enter and Ctrl+S alone without theirs", () => {
    expect(handleFieldKey(key("Escape"), {})).toBe(true);
    expect(handleFieldKey(key("Enter"), {})).toBe(false);
    const save = key("s", { ctrlKey: true });
    expect(handleFieldKey(save, {})).toBe(false);
    expect(save.preventDefault).not.toHaveBeenCalled();
  });

  it("suppresses the web view's own Ctrl+S", () => {
    const save = key("s", { ctrlKey: true });
    handleFieldKey(save, { onCtrlSSubmit: () => {} });
    expect(save.preventDefault).toHaveBeenCalled();
  });
});
