import { afterEach, describe, expect, it } from "vitest";
import { render, type Rendered } from "../testing/render";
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
    [" https://example.com/x ", "https://example.com/x"],
    ["mailto:someone@example.com", "mailto:someone@example.com"],
  ])("makes %j a link that opens outside the window without opener or referrer", async (url, href) => {
    view = await render(<ExternalLink url={url}>Open</ExternalLink>);
    const link = view.container.querySelector("a")!;
    expect(link.getAttribute("href")).toBe(href);
    expect(link.getAttribute("target")).toBe("_blank");
    expect(link.getAttribute("rel")).toBe("noopener noreferrer");
    expect(link.getAttribute("referrerpolicy")).toBe("no-referrer");
    expect(link.textContent).toBe("Open");
  });

  it.each(["javascript:alert(1)", "file:///etc/passwd", "data:text/html,<b>x</b>", "ftp://example.com", "tel:+123", "example.com", "not a url", ""])(
    "shows %j as plain text",
    async (url) => {
      view = await render(<ExternalLink url={url}>{url || "Open"}</ExternalLink>);
      expect(view.container.querySelector("a")).toBeNull();
      expect(view.container.textContent).toBe(url || "Open");
    },
  );
});
