import { describe, expect, it } from "vitest";
import { area, insight, project } from "../shell/testing";
import { fakeClockPerTest } from "../testing/fakeClock";
import { button, keyDown, typeInto } from "../testing/userInput";
import { type MountedView, mountView, putItems } from "../testing/vaultView";
import { formatInsight, parseArea, parseInsight } from "../vault/formats";
import type { Area } from "../vault/formats/types";
import { AreaDashboard } from "./AreaDashboard";

let mounted: MountedView | null = null;
fakeClockPerTest(Date.parse("2025-04-01T10:00:00Z"), "date");

async function openArea(fields: Partial<Area> = {}) {
  const it = area("A", { name: "Health", lastReviewed: "2025-03-01", activeProjects: ["P"], ...fields });
  mounted = await mountView(<AreaDashboard />, (v) => {
    putItems(v, { areas: [it], projects: [project("P", "paused", { title: "Run a 10k" })] });
    v.put("insights/i1.md", formatInsight(insight("i1", { title: "Sleep first", status: "raw" })));
  });
  await mounted.open("area", it);
  return mounted;
}

const page = () => mounted!.view.container;
const q = (css: string) => page().querySelector(css) as HTMLElement | null;
const stored = () => parseArea(mounted!.vault.text("areas/A.md")!);
const click = (label: string, root: ParentNode = page()) => mounted!.change(() => button(label, root).click());
const addTo = async (placeholder: string, text: string) => {
  const field = () => page().querySelector(`[placeholder="${placeholder}"]`) as HTMLInputElement;
  await typeInto(field(), text);
  await mounted!.change(() => keyDown(field(), "Enter"));
};

describe("AreaDashboard", () => {
  it("asks for a review after 31 days; any edit restarts the cycle", async () => {
    await openArea();
    expect(q("[data-testid=overdue-banner]")!.textContent).toBe("This area hasn't been reviewed in 31 days.Run monthly review");
    expect(q("[data-testid=review-days]")!.textContent).toBe("31 / 30 days");
    expect(q("[data-testid=area-projects]")!.textContent).toContain("Run a 10k");
    await addTo("Add observation…", "  Sleep before training ");
    expect(stored()).toMatchObject({ observations: ["Sleep before training"], lastReviewed: "2025-04-01" });
    expect(q("[data-testid=overdue-banner]")).toBeNull();
    expect(q("[data-testid=review-days]")!.textContent).toBe("0 / 30 days");
  });

  it("records the health chosen in a monthly review; a cancelled review keeps it", async () => {
    await openArea({ lastReviewed: "2025-03-20" });
    await click("Monthly Review");
    await click("red");
    await click("Cancel");
    expect(stored().status).toBe("green");
    expect(q("[data-testid=health-status]")!.textContent).toMatch(/^Marked healthy at last review\. Next review due /);
    await click("Monthly Review");
    await click("amber");
    await click("Complete Review");
    expect(stored()).toMatchObject({ status: "amber", lastReviewed: "2025-04-01" });
    expect(q("[data-testid=health-status]")!.textContent).toBe("Marked for attention at last review — some standards need work.");
  });

  it("saves the purpose on Enter and abandons it on Escape", async () => {
    await openArea({ purpose: "Stay well" });
    await click('"Stay well"');
    const field = () => q("textarea[aria-label=Purpose]") as HTMLTextAreaElement;
    await typeInto(field(), "Stay strong");
    await mounted!.change(() => keyDown(field(), "Escape"));
    expect(stored().purpose).toBe("Stay well");
    await click('"Stay well"');
    await typeInto(field(), "Stay strong");
    await mounted!.change(() => keyDown(field(), "Enter"));
    expect(stored().purpose).toBe("Stay strong");
  });

  it("keeps the purpose field open across a reload that brings another device's change", async () => {
    await openArea({ purpose: "Stay well" });
    await click('"Stay well"');
    const field = () => q("textarea[aria-label=Purpose]") as HTMLTextAreaElement;
    mounted!.vault.put("areas/A.md", mounted!.vault.text("areas/A.md")!.replace("Stay well", "Stay well and rested"));
    await mounted!.change(() => void mounted!.store.reload());
    expect(field().value).toBe("Stay well and rested");
    await mounted!.change(() => typeInto(field(), "Stay strong"));
    await mounted!.change(() => keyDown(field(), "Enter"));
    expect(stored().purpose).toBe("Stay strong");
  });

  it("adds resources of each kind; only web addresses become links", async () => {
    await openArea({ resources: [{ label: "Old", url: "javascript:alert(1)" }] });
    await addTo("Search notes or paste URL…", "[Docs](https://example.com/docs)");
    await addTo("Search notes or paste URL…", "budget sheet");
    const search = () => q("[placeholder='Search notes or paste URL…']") as HTMLInputElement;
    await typeInto(search(), "https://example.com/plan");
    await typeInto(q("[placeholder='Label (optional — leave blank to show URL)']"), "Plan");
    await mounted!.change(() => keyDown(search(), "Enter"));
    await typeInto(search(), "sleep");
    const suggestion = q(".ar-suggestion")!;
    expect(suggestion.textContent).toBe("insight Sleep first");
    await mounted!.change(() => suggestion.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, cancelable: true })));

    expect(stored().resources).toEqual([
      { label: "Old", url: "javascript:alert(1)" },
      { label: "Docs", url: "https://example.com/docs" },
      { label: "budget sheet" },
      { label: "Plan", url: "https://example.com/plan" },
      { label: "Sleep first", internalId: "i1", internalType: "insight" },
    ]);
    expect(parseInsight(mounted!.vault.text("insights/i1.md")!).status).toBe("used");
    const links = [...page().querySelectorAll("[data-testid=resources] a")].map((a) => [a.textContent, a.getAttribute("href")]);
    expect(links).toEqual([
      ["Docs", "https://example.com/docs"],
      ["Plan", "https://example.com/plan"],
    ]);
    await click("Sleep first insight");
    expect(mounted!.store.getState()).toMatchObject({ activeView: "editor", activeNote: { id: "i1" } });
  });

  it("archives at once and returns to the command center", async () => {
    await openArea();
    await click("Archive");
    expect(mounted!.vault.has("areas/A.md")).toBe(false);
    expect(mounted!.vault.list("archive")).toEqual(["archive/2025-04-01-area-A.md"]);
    expect(mounted!.store.getState().activeView).toBe("command");
  });
});
