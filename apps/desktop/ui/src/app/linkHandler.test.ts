import { afterEach, describe, expect, it, vi } from "vitest";
import { handleLinkClick } from "./linkHandler";

afterEach(() => {
  document.body.innerHTML = "";
});

function click(href: string, target: string, init: MouseEventInit = {}) {
  const a = document.createElement("a");
  a.href = href;
  if (target) a.target = target;
  document.body.appendChild(a);
  const event = new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ...init });
  Object.defineProperty(event, "target", { value: a });
  const open = vi.fn();
  handleLinkClick(event, open);
  return { open, prevented: event.defaultPrevented };
}

describe("link handler", () => {
  it.each([
    ["https in a new window", "https://example.com/", "_blank", {}, "https://example.com/"],
    ["http with Ctrl", "http://example.com/", "", { ctrlKey: true }, "http://example.com/"],
    ["mailto with Shift", "mailto:a@example.com", "", { shiftKey: true }, "mailto:a@example.com"],
    ["https in the same window", "https://example.com/", "", {}, "https://example.com/"],
  ])("opens %s with the system", (_name, href, target, init, opened) => {
    const { open, prevented } = click(href, target, init);
    expect(open).toHaveBeenCalledWith(opened);
    expect(prevented).toBe(true);
  });

  it.each([
    ["tel", "tel:+123", "_blank"],
    ["file", "file:///etc/passwd", "_blank"],
    ["javascript", "javascript:void(0)", "_blank"],
  ])("cancels a %s address without opening it", (_name, href, target) => {
    const { open, prevented } = click(href, target);
    expect(open).not.toHaveBeenCalled();
    expect(prevented).toBe(true);
  });

  it("leaves plain clicks within the interface, Alt and Meta clicks alone", () => {
    const own = `${window.location.origin}/somewhere`;
    const cases = [[own, "", {}], ["https://example.com/", "_blank", { altKey: true }], ["https://example.com/", "_blank", { metaKey: true }]] as const;
    for (const [href, target, init] of cases) {
      const { open, prevented } = click(href, target, init);
      expect(open).not.toHaveBeenCalled();
      expect(prevented).toBe(false);
    }
  });
});
