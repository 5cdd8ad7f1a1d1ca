import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeHost } from "../bridge/testing/fakeHost";
import { render, type Rendered, settle } from "../testing/render";
import { typeInto } from "../testing/userInput";
import { advanceTime, useFakeClock } from "../testing/fakeClock";
import { FloatingCaptureApp } from "./FloatingCaptureApp";

const NOW = Date.parse("2026-03-02T09:30:00.123Z");

let host: FakeHost;
let uninstall: () => void;
let view: Rendered | null = null;
let drags: number;

beforeEach(() => {
  useFakeClock(NOW);
  localStorage.clear();
  localStorage.setItem("velmora-vault-path", "/vault");
  host = new FakeHost("floating-capture");
  host.fs.mkdirp("/vault/feed");
  host.handle("window.set_size", () => null);
  drags = 0;
  host.handle("window.start_dragging", () => {
    drags++;
    return null;
  });
  uninstall = host.install();
});

afterEach(() => {
  view?.unmount();
  view = null;
  uninstall();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const q = (selector: string) => document.body.querySelector(selector) as HTMLElement | null;
const state = () => q("[data-testid=floating-root]")?.getAttribute("data-state");
const saveButton = () => [...document.body.querySelectorAll("button")].find((b) => b.textContent === "Save to Feed") as HTMLButtonElement;
const pointer = (type: string, x: number, y: number) =>
  settle(() => q("[data-testid=capture-bubble]")!.dispatchEvent(new MouseEvent(type, { bubbles: true, screenX: x, screenY: y })));

async function open() {
  view = await render(<FloatingCaptureApp />);
  await settle();
}

async function expand() {
  await settle(() => host.emit("shortcut-toggle"));
}

describe("the floating capture window", () => {
  it("is a bubble sized 56 × 56; each shortcut-toggle flips it and the window's size", async () => {
    await open();
    expect(state()).toBe("bubble");
    expect(host.callsOf("window.set_size")).toEqual([{ width: 56, height: 56 }]);
    await expand();
    expect(state()).toBe("expanded");
    expect(host.callsOf("window.set_size").at(-1)).toEqual({ width: 300, height: 360 });
    await expand();
    expect(state()).toBe("bubble");
  });

  it.each([
    [4, "expanded", 0],
    [5, "bubble", 1],
  ])("a press moved %d px is %s (drags: %d)", async (distance, after, dragCount) => {
    await open();
    await pointer("pointerdown", 100, 100);
    await pointer("pointermove", 100 + distance, 100);
    await pointer("pointerup", 100 + distance, 100);
    expect(state()).toBe(after);
    expect(drags).toBe(dragCount);
  });

  it("saves a capture as feed/feed-<ms>.md, shows Captured and folds back with empty fields", async () => {
    await open();
    await expand();
    expect(document.activeElement).toBe(q(".capture-text"));
    expect(saveButton().disabled).toBe(true);
    await typeInto(q(".capture-text") as HTMLTextAreaElement, "   ");
    expect(saveButton().disabled).toBe(true);
    await typeInto(q(".capture-text") as HTMLTextAreaElement, "  Notes want a home  ");
    await typeInto(q(".capture-reaction") as HTMLInputElement, "yes");
    await settle(() => ([...document.body.querySelectorAll(".capture-chip")][1] as HTMLButtonElement).click());
    await settle(() => saveButton().click());
    await settle();
    expect(host.fs.readFile(`/vault/feed/feed-${NOW}.md`)).toBe(
      ["---", `id: feed-${NOW}`, "captureType: question", "age: 0", "flagged: false", "created: 2026-03-02T09:30:00.123Z", "---", "Notes want a home\n\n→ yes"].join("\n"),
    );
    expect(host.calls.map((c) => c.command).filter((c) => c.startsWith("fs."))).toEqual(["fs.write_text_file"]);
    expect(q("[data-testid=capture-cover]")?.textContent).toBe("Captured");
    await advanceTime(1_199);
    expect(state()).toBe("expanded");
    await advanceTime(1);
    expect(state()).toBe("bubble");
    await expand();
    expect((q(".capture-text") as HTMLTextAreaElement).value).toBe("");
    expect((q(".capture-reaction") as HTMLInputElement).value).toBe("");
    expect(q(".capture-chip--on")?.textContent).toBe("✦ Idea");
  });

  it("a refused write shows the failure for 2 seconds and keeps what was typed", async () => {
    host.handle("fs.write_text_file", () => {
      throw "path not allowed by the file scope: /vault/feed";
    });
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await open();
    await expand();
    await typeInto(q(".capture-text") as HTMLTextAreaElement, "keep me");
    await settle(() => saveButton().click());
    await settle();
    expect(q("[data-testid=capture-cover]")?.textContent).toBe("Save failed — check vault");
    await advanceTime(2_000);
    expect(q("[data-testid=capture-cover]")).toBeNull();
    expect(state()).toBe("expanded");
    expect((q(".capture-text") as HTMLTextAreaElement).value).toBe("keep me");
  });

  it("without a remembered vault a save does nothing", async () => {
    localStorage.removeItem("velmora-vault-path");
    await open();
    await expand();
    await typeInto(q(".capture-text") as HTMLTextAreaElement, "lost?");
    await settle(() => saveButton().click());
    await settle();
    expect(host.callsOf("fs.write_text_file")).toEqual([]);
    expect(q("[data-testid=capture-cover]")).toBeNull();
  });

  it("✕ folds the card and cancels its pending timer", async () => {
    await open();
    await expand();
    await typeInto(q(".capture-text") as HTMLTextAreaElement, "x");
    await settle(() => saveButton().click());
    await settle();
    await settle(() => (q(".capture-close") as HTMLButtonElement).click());
    expect(state()).toBe("bubble");
    await expand();
    await advanceTime(1_500);
    // The earlier card's timer did not fold this one.
    expect(state()).toBe("expanded");
  });
});
