// Opening a vault as the app does: the start view's code is fetched while the notes load, so the first view's own
// content is what follows "Opening vault...", never the placeholder a view shows while its code arrives.
import { describe, expect, it } from "vitest";
import { settle } from "../testing/render";
import { mountView } from "../testing/vaultView";
import { flush, insightFile } from "../vault/testing/storeHarness";
import { AppShell } from "./AppShell";
import { FIRST_VIEW_MARK } from "./FirstViewDrawnMark";
import { preloadView } from "./viewRegistry";

/** Every text the shell's view area showed, as the page changed. */
function viewTexts(): { seen: string[]; stop: () => void } {
  const seen: string[] = [];
  const observer = new MutationObserver(() => {
    const main = document.body.querySelector("main.shell-view");
    if (main && seen[seen.length - 1] !== main.textContent) seen.push(main.textContent ?? "");
  });
  observer.observe(document.body, { subtree: true, childList: true, characterData: true });
  return { seen, stop: () => observer.disconnect() };
}

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));

describe("the start view", () => {
  it.each(["insights", "command"])("%s is drawn with the vault, without a placeholder, and marks its first frame", async (start) => {
    performance.clearMarks();
    const watched = viewTexts();
    const { store } = await mountView(
      <AppShell vaultPath="/vault" />,
      (v, h) => {
        h.handle("try_auto_unlock", () => null);
        for (const folder of ["insights", "connections", "ideas", "projects", "areas", ".velmora"]) v.mkdirs(`/vault/${folder}`);
        v.put("insights/i1.md", insightFile("i1", "Opened note"));
        v.put(".velmora/workspace.json", JSON.stringify({ activeView: start }));
      },
      { loaded: false, storeOptions: { prepareView: preloadView } },
    );
    // The view's code takes real time to arrive (seconds on a busy machine).
    const drawnView = () => document.body.querySelector(`main.shell-view[data-view="${start}"]`);
    for (const giveUp = Date.now() + 20_000; Date.now() < giveUp && !drawnView(); ) {
      await settle(() => void flush());
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    await nextFrame();
    watched.stop();
    expect(store.getState().loading).toBe(false);
    expect(watched.seen.length).toBeGreaterThan(0);
    expect(watched.seen).not.toContain("Loading...");
    expect(drawnView()?.textContent).not.toBe("");
    const loaded = performance.getEntriesByName("velmora-vault-loaded");
    const drawn = performance.getEntriesByName(FIRST_VIEW_MARK);
    expect(loaded).toHaveLength(1);
    expect(drawn).toHaveLength(1);
    expect(drawn[0].startTime).toBeGreaterThanOrEqual(loaded[0].startTime);
  });
});
