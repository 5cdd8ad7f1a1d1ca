import { describe, expect, it } from "vitest";
import { isStepKey } from "./stepKeys";

function press(target: Element | Window, init: KeyboardEventInit & { key: string }, handledFirst = false): boolean {
  let result = false;
  const listener = (event: Event) => (result = isStepKey(event as KeyboardEvent));
  window.addEventListener("keydown", listener);
  const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  if (handledFirst) event.preventDefault();
  target.dispatchEvent(event);
  window.removeEventListener("keydown", listener);
  return result;
}

describe("the review's Enter key", () => {
  const make = (tag: string) => document.body.appendChild(document.createElement(tag));

  it.each([
    ["on the page", () => document.body, { key: "Enter" }, true],
    ["in a one-line input", () => make("input"), { key: "Enter" }, true],
    ["in a multi-line field", () => make("textarea"), { key: "Enter" }, false],
    ["on a focused button", () => make("button"), { key: "Enter" }, false],
    ["with Shift", () => document.body, { key: "Enter", shiftKey: true }, false],
    ["another key", () => document.body, { key: "a" }, false],
  ])("%s", (_name, target, init, moves) => {
    expect(press(target(), init)).toBe(moves);
  });

  it("not when another handler took it first", () => {
    expect(press(document.body, { key: "Enter" }, true)).toBe(false);
  });
});
