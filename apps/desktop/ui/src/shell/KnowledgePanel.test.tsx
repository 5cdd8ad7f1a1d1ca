import { describe, expect, it } from "vitest";
import { settle } from "../testing/render";
import { mountView } from "../testing/vaultView";
import { formatReference } from "../vault/formats";
import { KnowledgePanel } from "./KnowledgePanel";

const buttonWith = (text: string) => [...document.body.querySelectorAll("button")].find((b) => b.textContent?.includes(text)) as HTMLButtonElement;

describe("KnowledgePanel reference URLs", () => {
  it.each([
    ["https://example.com/a", "https://example.com/a"],
    ["mailto:me@example.com", "mailto:me@example.com"],
    ["javascript:alert(1)", null],
    ["file:///etc/passwd", null],
    ["just words", null],
  ])("shows %j as a link only when it is http, https or mailto", async (url, href) => {
    const item = { id: "r1", title: "Ref", category: "tool", url, tags: [], created: "2026-01-01", updated: "2026-01-01", content: "" };
    const { view } = await mountView(<KnowledgePanel onClose={() => {}} />, (vault) => vault.put("reference/r1.md", formatReference(item)));
    await settle(() => buttonWith("Ref.").click());
    await settle(() => (view.container.querySelector(".knowledge-entry") as HTMLButtonElement).click());
    const field = [...view.container.querySelectorAll(".knowledge-field")].find((f) => f.textContent?.startsWith("URL"))!;
    expect(field.textContent).toBe(`URL${url}`);
    const link = field.querySelector("a");
    expect(link?.getAttribute("href") ?? null).toBe(href);
    if (link) expect(link.getAttribute("rel")).toBe("noopener noreferrer");
  });
});
