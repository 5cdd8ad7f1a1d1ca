import { describe, expect, it, vi } from "vitest";
import { settle, settleAll } from "../testing/render";
import { type MountedView, mountView } from "../testing/vaultView";
import { button, click, typeInto } from "../testing/userInput";
import { fakeClockPerTest } from "../testing/fakeClock";
import { useVault } from "../vault/store/VaultProvider";
import { insightFile } from "../vault/testing/storeHarness";
import { LinkReasonModal } from "./LinkReasonModal";

let mounted: MountedView | null = null;
fakeClockPerTest(Date.parse("2026-03-02T09:00:00.000Z"));

function Modal({ onClose }: { onClose: () => void }) {
  const { handleLinkSave } = useVault();
  return <LinkReasonModal onSave={handleLinkSave} onClose={onClose} />;
}

const q = (selector: string) => document.body.querySelector(selector) as HTMLElement;
const candidates = () => [...document.querySelectorAll("[data-testid=link-candidates] button")].map((b) => b.textContent);

describe("LinkReasonModal", () => {
  it("links the open insight to a chosen one with a direction and a reason; only the linking note's file changes", async () => {
    const onClose = vi.fn();
    mounted = await mountView(<Modal onClose={onClose} />, (v) => {
      v.put("insights/a.md", insightFile("a", "Alpha notes"));
      v.put("insights/b.md", insightFile("b", "Beta notes"));
      v.put("insights/c.md", insightFile("c", "Gamma"));
    });
    const m = mounted;
    const before = m.vault.text("insights/b.md");
    await settle(() => m.store.navigate("editor", m.store.getState().vault.insights.find((i) => i.id === "a") as never));
    const search = q("#link-target-search");
    expect(document.activeElement).toBe(search);
    await typeInto(search, "NOTES");
    expect(candidates()).toEqual(["rawBeta notes"]);
    await typeInto(search, "zzz");
    expect(q("[data-testid=link-candidates]").textContent).toBe("No notes found");
    await typeInto(search, "bet");
    await click(byCandidate("Beta notes"));
    expect(q("[data-testid=link-chosen]").textContent).toBe("✓ Beta notes✕");
    expect((search as HTMLInputElement).value).toBe("Beta notes");
    expect(button("Add Link").disabled).toBe(true);
    await click(button("↑ upstream"));
    await typeInto(q("#link-reason"), "  ");
    expect(button("Add Link").disabled).toBe(true);
    await typeInto(q("#link-reason"), "Beta explains why ");
    await click(button("Add Link"));
    await settleAll();
    expect(onClose).toHaveBeenCalledTimes(1);
    const written = m.vault.text("insights/a.md")!;
    expect(written).toContain("status: linked");
    expect(written).toContain("links:\n  - id: b\n    reason: 'Beta explains why '\n    direction: upstream");
    expect(m.vault.text("insights/b.md")).toBe(before);
  });

  it("typing clears the chosen target; ✕ clears target and search; Cancel and a click outside close", async () => {
    const onClose = vi.fn();
    mounted = await mountView(<Modal onClose={onClose} />, (v) => v.put("insights/b.md", insightFile("b", "Beta")));
    await typeInto(q("#link-target-search"), "b");
    await click(byCandidate("Beta"));
    await typeInto(q("#link-target-search"), "Bet");
    expect(q("[data-testid=link-chosen]")).toBeNull();
    await click(byCandidate("Beta"));
    await click(document.querySelector("button[aria-label='Clear target']")!);
    expect((q("#link-target-search") as HTMLInputElement).value).toBe("");
    await click(button("Cancel"));
    await settle(() => q(".link-overlay").dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    q(".link-modal").dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});

function byCandidate(title: string): HTMLElement {
  const found = [...document.querySelectorAll<HTMLElement>("[data-testid=link-candidates] button")].find((b) => b.textContent?.endsWith(title));
  if (!found) throw new Error(`no candidate ${title}`);
  return found;
}
