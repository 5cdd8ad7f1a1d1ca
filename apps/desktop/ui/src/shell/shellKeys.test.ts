import { describe, expect, it } from "vitest";
import { shellKeyAction } from "./shellKeys";

const key = (k: string, mods: { ctrlKey?: boolean; metaKey?: boolean } = {}) => ({
  key: k,
  ctrlKey: false,
  metaKey: false,
  ...mods,
});

describe("shell keys", () => {
  it.each([
    ["Ctrl+K", key("k", { ctrlKey: true }), "palette"],
    ["Cmd+K", key("k", { metaKey: true }), "palette"],
    ["Ctrl+N", key("n", { ctrlKey: true }), "gate"],
    ["Cmd+N", key("n", { metaKey: true }), "gate"],
    ["Escape", key("Escape"), "close-modal"],
    ["Ctrl+Shift+K (capital)", key("K", { ctrlKey: true }), null],
    ["Ctrl+Shift+N (capital)", key("N", { ctrlKey: true }), null],
    ["plain k", key("k"), null],
    ["Ctrl+J", key("j", { ctrlKey: true }), null],
  ])("%s gives %s", (_name, event, action) => {
    expect(shellKeyAction(event)).toBe(action);
  });
});
