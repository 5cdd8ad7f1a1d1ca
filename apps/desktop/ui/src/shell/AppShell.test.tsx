import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeHost } from "../bridge/testing/fakeHost";
import { type Rendered, settle } from "../testing/render";
import { keyDown, leave, typeInto } from "../testing/userInput";
import { type MountedView, mountView } from "../testing/vaultView";
import type { MemoryVault } from "../vault/testing/memoryVault";
import { flush, insightFile } from "../vault/testing/storeHarness";
import type { VaultStore } from "../vault/store/vaultStore";
import { AppShell } from "./AppShell";
import { VIEW_IDS } from "../navigation/views";
import { SAVE_FAILED } from "../vault/store/storeTypes";
import { LARGE_FILE_BYTES, LARGE_FILE_HEAD_BYTES } from "../vault/io/vaultIO";

let host: FakeHost;
let view: Rendered;
let store: VaultStore;
let vault: MemoryVault;
let act: MountedView["change"];

beforeEach(() => localStorage.clear());
afterEach(() => document.documentElement.removeAttribute("data-theme"));

/** Mounts the shell over a store that has not loaded yet: the shell starts it, as the app does. */
async function openShell(setup: (v: MemoryVault) => void = () => {}) {
  ({ view, store, vault, host, change: act } = await mountView(
    <AppShell vaultPath="/vault" />,
    (v, h) => {
      h.handle("try_auto_unlock", () => null);
      h.handle("vault_size", () => ({ bytes: 0, files: 0 }));
      h.handle("cancel_pairing", () => null);
      for (const folder of ["insights", "connections", "ideas", "projects", "areas", ".velmora"]) v.mkdirs(`/vault/${folder}`);
      setup(v);
    },
    { loaded: false },
  ));
}

/** Waits (for lazily loaded pieces) until the selector matches; on a busy machine a view's code takes seconds. */
async function waitFor(selector: string): Promise<Element> {
  for (const giveUp = Date.now() + 20_000; Date.now() < giveUp; ) {
    const found = q(selector);
    if (found) return found;
    await settle(() => {});
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  throw new Error(`nothing matches ${selector}`);
}

/** Waits until the view's code has loaded (no "Loading..." fallback) and checks that it drew without failing. */
async function waitForLoadedView(id: string): Promise<void> {
  const main = () => q(`main.shell-view[data-view="${id}"]`);
  for (const giveUp = Date.now() + 20_000; Date.now() < giveUp && (!main() || main()!.textContent === "Loading..."); ) {
    await settle(() => {});
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  expect(main()?.textContent).not.toBe("Loading...");
  expect(q(".velmora-error-panel")).toBeNull();
}

const q = (selector: string) => view.container.querySelector(selector) ?? document.body.querySelector(selector);
const shownView = () => q("main.shell-view")?.getAttribute("data-view");
const breadcrumb = () => q("[data-testid=breadcrumb]")?.textContent;

function button(text: string): HTMLButtonElement {
  const found = [...document.body.querySelectorAll("button")].find(
    (b) => b.textContent?.trim() === text || b.querySelector(".sidebar-item-label")?.textContent === text,
  );
  if (!found) throw new Error(`no button ${text}`);
  return found as HTMLButtonElement;
}

describe("AppShell", () => {
  it("asks the credential store once after the first load and shows the frame", async () => {
    await openShell();
    expect(q("[data-testid=app-shell]")).not.toBeNull();
    expect(host.callsOf("try_auto_unlock")).toEqual([{ vaultPath: "/vault" }]);
    expect(document.documentElement.getAttribute("data-theme")).toBe("light");
  });

  it("reaches every view id, each shown under its own id", async () => {
    await openShell();
    for (const id of VIEW_IDS) {
      await act(() => store.navigate(id));
      // An editor opened without a note starts a new one, whose guard asks before leaving.
      if (store.getState().navBlock) await act(() => store.proceedNavigation());
      expect(shownView()).toBe(id);
      await waitForLoadedView(id);
    }
    expect(breadcrumb()).toBe("Conflicts");
    // Twenty views each load their code the first time: a busy machine needs minutes, an idle one seconds.
  }, 120_000);

  it("moves through the sidebar and back and forward", async () => {
    await openShell((v) => v.put("insights/i1.md", insightFile("i1", "First note")));
    await act(() => button("Feed / Inbox").click());
    expect(shownView()).toBe("feed");
    await act(() => button("First note").click());
    expect(shownView()).toBe("editor");
    expect(breadcrumb()).toBe("First note");
    await act(() => (q("button[aria-label=Back]") as HTMLButtonElement).click());
    expect(shownView()).toBe("feed");
    await act(() => (q("button[aria-label=Forward]") as HTMLButtonElement).click());
    expect(shownView()).toBe("editor");
  }, 15_000);

  describe("keys", () => {
    it("Ctrl+K opens the palette even from a text field, Escape closes it, Ctrl+Shift+K does nothing", async () => {
      await openShell();
      const field = document.createElement("input");
      document.body.appendChild(field);
      field.focus();
      let event: KeyboardEvent | undefined;
      await act(() => void (event = keyDown(field, "K", { ctrlKey: true, shiftKey: true })));
      expect(store.getState().modal).toBeNull();
      expect(event!.defaultPrevented).toBe(false);
      await act(() => void (event = keyDown(field, "k", { ctrlKey: true })));
      expect(store.getState().modal).toBe("palette");
      expect(event!.defaultPrevented).toBe(true);
      await waitFor("[data-testid=command-palette]");
      await act(() => void keyDown(window, "Escape"));
      expect(store.getState().modal).toBeNull();
      field.remove();
    });

    it("Ctrl+N opens the new-insight gate", async () => {
      await openShell();
      await act(() => void keyDown(window, "n", { metaKey: true }));
      expect(store.getState().modal).toBe("gate");
    });

    it("the palette filters, moves with the arrows and runs the selected entry with Enter", async () => {
      await openShell();
      await act(() => void keyDown(window, "k", { ctrlKey: true }));
      const search = (await waitFor(".palette-search")) as HTMLInputElement;
      await typeInto(search, "go to");
      expect([...document.body.querySelectorAll(".palette-entry")].map((e) => e.textContent)).toEqual([
        "Go to Command Center",
        "Go to Capture",
        "Go to Graph View",
        "Go to Content Dashboard",
      ]);
      await act(() => void keyDown(window, "ArrowDown"));
      await act(() => void keyDown(window, "ArrowDown"));
      await act(() => void keyDown(window, "Enter"));
      expect(shownView()).toBe("graph");
      expect(store.getState().modal).toBeNull();
    });
  });

  it("the editor's link modal adds a link to the open insight through the store", async () => {
    await openShell((v) => {
      v.put("insights/i1.md", insightFile("i1", "First note"));
      v.put("insights/i2.md", insightFile("i2", "Second note"));
    });
    await act(() => store.navigate("editor", store.getState().vault.insights.find((i) => i.id === "i1") as never));
    await act(() => store.setModal("link"));
    const search = (await waitFor("[data-testid=link-modal] #link-target-search")) as HTMLInputElement;
    await typeInto(search, "second");
    await act(() => (q(".link-candidate") as HTMLButtonElement).click());
    await typeInto(q("#link-reason")!, "Follows from it");
    await act(() => button("Add Link").click());
    expect(store.getState().modal).toBeNull();
    expect(vault.text("insights/i1.md")).toContain("links:\n  - id: i2\n    reason: Follows from it\n    direction: lateral\n");
  }, 15_000);

  it("the unsaved-changes guard holds a navigation until the user leaves anyway", async () => {
    await openShell();
    await act(() => store.setNavGuard("You have unsaved changes in this note."));
    await act(() => button("Feed / Inbox").click());
    expect(shownView()).toBe("command");
    expect(q("[data-testid=unsaved-dialog]")?.textContent).toContain("You have unsaved changes in this note.");
    await act(() => button("Stay").click());
    expect(q("[data-testid=unsaved-dialog]")).toBeNull();
    expect(shownView()).toBe("command");
    await act(() => button("Feed / Inbox").click());
    await act(() => button("Leave anyway").click());
    expect(shownView()).toBe("feed");
  });

  it("shows a failed write in the bar until dismissed", async () => {
    await openShell();
    vault.failWrites.add("/vault/.velmora/workspace.json");
    await act(() => button("Feed / Inbox").click());
    await act(flush);
    expect(q("[data-testid=write-error-bar]")?.textContent).toContain(`⚠ ${SAVE_FAILED}`);
    await act(() => button("Dismiss").click());
    expect(q("[data-testid=write-error-bar]")).toBeNull();
  });

  // Named by its id, and filed under a name of its own: "Open with the system" opens the file that holds it.
  it.each(["insights/big.md", "insights/Big notes.md"])("opens a note too large to take in whole read-only, in the list and in its editor (%s)", async (file) => {
    const body = "word ".repeat(LARGE_FILE_BYTES / 5 + 10);
    await openShell((v) => {
      v.put(file, `---\nid: big\ntitle: Big note\nstatus: raw\n---\n\n${body}`);
      v.put("insights/small.md", insightFile("small", "Small note"));
    });
    host.handle("open_path", () => {
      throw "no program opens this file";
    });
    await act(() => button("Insights").click());
    const card = (await waitFor("[data-testid=note-card][data-id=big]")) as HTMLElement;
    expect(card.textContent).toContain("2.0 MB · read-only");
    // The card's preview is cut, however long the note's text.
    expect(card.querySelector(".note-card-text")!.textContent!.length).toBeLessThanOrEqual(111);
    await act(() => card.click());
    const shown = await waitFor("[data-testid=partial-note]");
    expect(shownView()).toBe("editor");
    expect(q("[data-testid=note-editor]")).toBeNull();
    expect(shown.textContent).toContain("This note holds 2.0 MB: too large to open for editing here. Its first 64 KB are shown below");
    expect(shown.querySelector(".partial-note-text")!.textContent!.length).toBeLessThan(LARGE_FILE_HEAD_BYTES);
    await act(() => button("Open with the system").click());
    await act(flush);
    expect(host.callsOf("open_path")).toEqual([{ path: `/vault/${file}` }]);
    expect(q(".partial-note-error")?.textContent).toBe("no program opens this file");
  });

  it("opens an editor at its top and finds a list where it was left on coming back", async () => {
    await openShell((v) => {
      v.put("insights/i1.md", insightFile("i1", "First note"));
      v.put("insights/i2.md", insightFile("i2", "Second note"));
    });
    const area = () => q("main.shell-view") as HTMLElement;
    await act(() => button("Insights").click());
    await waitForLoadedView("insights");
    await act(() => {
      area().scrollTop = 480;
      area().dispatchEvent(new Event("scroll"));
    });
    await act(() => (q("[data-testid=note-card][data-id=i2]") as HTMLElement).click());
    await waitForLoadedView("editor");
    expect(area().scrollTop).toBe(0);
    await act(() => (q("button[aria-label=Back]") as HTMLButtonElement).click());
    await waitForLoadedView("insights");
    expect(area().scrollTop).toBe(480);
    // Another view of its own starts at its top.
    await act(() => button("Connections").click());
    await waitForLoadedView("connections");
    expect(area().scrollTop).toBe(0);
  });

  it("writes settings.json whole: a profile save keeps the theme, a theme switch keeps the saved profile", async () => {
    await openShell();
    const settings = () => JSON.parse(vault.text(".velmora/settings.json") ?? "null");
    await act(() => store.navigate("settings"));
    await waitForLoadedView("settings");
    const name = (await waitFor("input[placeholder='Your name…']")) as HTMLInputElement;
    await typeInto(name, "Ada");
    await leave(name);
    await act(flush);
    expect(settings()).toEqual({ theme: "light", name: "Ada", timezone: expect.any(String) });
    const { timezone } = settings();
    await act(() => (q("button[aria-label='Toggle theme']") as HTMLButtonElement).click());
    await act(flush);
    expect(settings()).toEqual({ theme: "dark", name: "Ada", timezone });
  });

  it("a theme switch writes the profile saved in this run even when local storage refuses to keep it", async () => {
    await openShell();
    const settings = () => JSON.parse(vault.text(".velmora/settings.json") ?? "null");
    await act(() => store.navigate("settings"));
    await waitForLoadedView("settings");
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("QuotaExceededError");
    });
    const name = (await waitFor("input[placeholder='Your name…']")) as HTMLInputElement;
    await typeInto(name, "Grace");
    await leave(name);
    await act(() => (q("button[aria-label='Toggle theme']") as HTMLButtonElement).click());
    await act(flush);
    expect(settings()).toMatchObject({ theme: "dark", name: "Grace" });
    vi.restoreAllMocks();
  });
});
