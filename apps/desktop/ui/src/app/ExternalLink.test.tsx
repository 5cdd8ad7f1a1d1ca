import { afterEach, describe, expect, it } from "vitest";
import { type Rendered, render } from "../testing/render";
import { ExternalLink } from "./ExternalLink";

let view: Rendered | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
});

describe("ExternalLink", () => {
  it.each([
    ["https://example.com/a?b=1", "https://example.com/a?b=1"],
    ["http://example.com", "http://example.com/"],
    ["mailto:me@example.com", "mailto:me@example.com"],
    ["javascript:alert(1)", null],
    ["file:///etc/passwd", null],
    ["ftp://example.com", null],
    ["data:text/html,<b>x</b>", null],
    ["Thinking in Systems, p. 12", null],
    ["", null],
  ])("%j is a link to %j", async (url, href) => {
    view = await render(<ExternalLink url={url}>label</ExternalLink>);
    const anchor = view.container.querySelector("a");
    expect(view.container.textContent).toBe("label");
    if (href === null) {
      expect(anchor).toBeNull();
    } else {
      expect(anchor!.getAttribute("href")).toBe(href);
      expect(anchor!.getAttribute("target")).toBe("_blank");
      expect(anchor!.getAttribute("rel")).toBe("noopener noreferrer");
    }
  });
});
