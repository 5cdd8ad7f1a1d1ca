import { describe, expect, it } from "vitest";
import { isDragPress } from "./windowControls";

function pressOn(html: string, selector: string, button = 0, detail = 1) {
  const root = document.createElement("div");
  root.innerHTML = html;
  return isDragPress({ button, detail, target: root.querySelector(selector) } as never);
}

describe("drag region", () => {
  it.each([
    ["the bar itself", "<div class=bar><span>Title</span></div>", "span", 0, 1, true],
    ["a window button", "<div><button>x</button></div>", "button", 0, 1, false],
    ["an icon inside a button", "<div><button><svg></svg></button></div>", "svg", 0, 1, false],
    ["a marked control area", "<div data-no-drag><span>nav</span></div>", "span", 0, 1, false],
    ["the right button", "<div><span>t</span></div>", "span", 2, 1, false],
    ["the second press of a double click", "<div><span>t</span></div>", "span", 0, 2, false],
  ])("a press on %s drags: %s", (_name, html, selector, button, detail, drags) => {
    expect(pressOn(html, selector, button, detail)).toBe(drags);
  });
});
