import { afterEach, describe, expect, it } from "vitest";
import { type Rendered, settle } from "../testing/render";
import { formatReference } from "../vault/formats";
import type { VaultStore } from "../vault/store/vaultStore";
import { MemoryVault } from "../vault/testing/memoryVault";
import { renderInVault } from "../vault/testing/renderInVault";
import { openStore } from "../vault/testing/storeHarness";
import { KnowledgePanel } from "./KnowledgePanel";

let view: Rendered | null = null;
let store: VaultStore;

afterEach(() => {
  view?.unmount();
  view = null;
  store?.stop();
});

const button = (text: string) =>
  [...view!.container.querySelectorAll("button")].find((b) => b.textContent?.includes(text)) as HTMLButtonElement;

describe("KnowledgePanel reference URLs", { timeout: 30_000 }, () => {
  it.each([
    ["https://example.com/a", "https://example.com/a"],
    ["mailto:me@example.com", "mailto:me@example.com"],
    ["javascript:alert(1)", null],
    ["file:///etc/passwd", null],
    ["just words", null],
  ])("shows %j as a link only when it is http, https or mailto", async (url, href) => {
    const vault = new MemoryVault();
    const item = { id: "r1", title: "Ref", category: "tool", url, tags: [], created: "2026-01-01", updated: "2026-01-01", content: "" };
    vault.put("reference/r1.md", formatReference(item));
    ({ store } = await openStore(vault));
    view = await renderInVault(store, <KnowledgePanel onClose={() => {}} />);
    await settle(() => button("Ref.").click());
    await settle(() => (view!.container.querySelector(".knowledge-entry") as HTMLButtonElement).click());
    const field = [...view.container.querySelectorAll(".knowledge-field")].find((f) => f.textContent?.startsWith("URL"))!;
    expect(field.textContent).toBe(`URL${url}`);
    const link = field.querySelector("a");
    expect(link?.getAttribute("href") ?? null).toBe(href);
    if (link) expect(link.getAttribute("rel")).toBe("noopener noreferrer");
  });
});
