import type { Editor } from "@tiptap/core";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeHost } from "../bridge/testing/fakeHost";
import { keyDown } from "../testing/render";
import { AUTOSAVE_MS, ContentEditor } from "./ContentEditor";
import { calendarFile, leave, mountContent, typeInto, type MountedContent } from "./testing/mountContent";

const FILE = ".velmora/content/calendar/e1.md";
// Each case renders the whole view many times; a busy machine needs more than the default time.
vi.setConfig({ testTimeout: 20_000 });

let host: FakeHost;
let uninstall: () => void;
let mounted: MountedContent | null = null;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  host = new FakeHost();
  uninstall = host.install();
});

afterEach(() => {
  mounted?.view.unmount();
  mounted = null;
  uninstall();
  vi.useRealTimers();
});

async function openEditor(status = "drafting", extra: Record<string, string> = {}) {
  mounted = await mountContent(<ContentEditor />, (v) =>
    v.put(...calendarFile("e1", { date: "2026-03-05", channel: "Substack", format: "Newsletter", status, stream: "knowledge", entryType: "short-form", ...extra }, "The hook")),
  );
  const entry = mounted.store.getState().vault.content.calendar[0];
  await mounted.act(() => mounted!.store.navigate("content-editor", entry));
  return mounted;
}

const hookField = () => mounted!.view.container.querySelector<HTMLInputElement>("input[data-field=hook]");
const saveState = () => mounted!.q("[data-testid=save-state]").textContent;
const draftEditor = () => (mounted!.q(".ProseMirror") as unknown as { editor: Editor }).editor;
const stored = () => mounted!.store.getState().vault.content.calendar[0];

async function typeDraft(text: string) {
  await mounted!.act(() => {
    const editor = draftEditor();
    editor.commands.setTextSelection(editor.state.doc.content.size - 1);
    editor.commands.insertContent(text);
  });
}

async function wait(ms: number) {
  await mounted!.act(() => vi.advanceTimersByTime(ms));
}

describe("ContentEditor", () => {
  it("shows the entry with its meta line, badge, word target and the saved state", async () => {
    await openEditor();
    expect(hookField()!.value).toBe("The hook");
    expect(mounted!.q(".content-editor-meta").textContent).toBe("Newsletter · Substack · 2026-03-05Short-form");
    expect(mounted!.q("[data-testid=content-editor-footer]").textContent).toContain("0 wordstarget ~280");
    expect(saveState()).toBe("Auto-saved");
  });

  it("says when no entry is selected and leads back to the dashboard", async () => {
    mounted = await mountContent(<ContentEditor />);
    expect(mounted.view.container.textContent).toContain("No entry selected.");
    await mounted.act(() => mounted!.button("← Back to Content").click());
    expect(mounted.store.getState().activeView).toBe("content");
  });

  it("saves the draft 500 ms after the last change and counts its words", async () => {
    await openEditor();
    await typeDraft("one two three");
    expect(saveState()).toBe("Unsaved…");
    await wait(AUTOSAVE_MS - 1);
    expect(mounted!.vault.text(FILE)).not.toContain("one two three");
    await wait(1);
    expect(saveState()).toBe("Auto-saved");
    expect(mounted!.vault.text(FILE)).toContain("draft: one two three");
    expect(mounted!.q("[data-testid=word-count]").textContent).toBe("3 words");
  });

  it("keeps a draft typed just before the view closes", async () => {
    await openEditor();
    await typeDraft("last words");
    mounted!.view.unmount();
    await mounted!.act();
    expect(mounted!.vault.text(FILE)).toContain("draft: last words");
    mounted = null;
  });

  it("stores the hook trimmed, but never a blank one", async () => {
    await openEditor();
    await mounted!.act(() => typeInto(hookField()!, "  New hook "));
    await wait(AUTOSAVE_MS);
    expect(stored().hook).toBe("New hook");
    expect(hookField()!.value).toBe("  New hook ");
    await mounted!.act(() => typeInto(hookField()!, "   "));
    await wait(AUTOSAVE_MS * 2);
    expect(stored().hook).toBe("New hook");
    expect(saveState()).toBe("Unsaved…");
    expect(mounted!.vault.text(FILE)).toMatch(/\nNew hook\n$/);
  });

  it("saves at once on leaving the hook and on Ctrl+S", async () => {
    await openEditor();
    await mounted!.act(() => typeInto(hookField()!, "Left behind"));
    await mounted!.act(() => leave(hookField()!));
    expect(stored().hook).toBe("Left behind");
    expect(saveState()).toBe("Auto-saved");
    await mounted!.act(() => typeInto(hookField()!, "Saved by key"));
    let event: KeyboardEvent | undefined;
    await mounted!.act(() => void (event = keyDown(hookField()!, "s", { ctrlKey: true })));
    expect(event!.defaultPrevented).toBe(true);
    expect(stored().hook).toBe("Saved by key");
    expect(stored().draft).toBe("");
  });

  it("locks a ready entry until its status is advanced to stuck", async () => {
    await openEditor("ready");
    expect(hookField()).toBeNull();
    expect(mounted!.q("h1.content-editor-hook").textContent).toBe("The hook");
    expect(mounted!.q(".ProseMirror").getAttribute("contenteditable")).toBe("false");
    expect(saveState()).toBe("Draft locked — cycle status to edit");
    await mounted!.act(() => mounted!.button("● Ready").click());
    expect(stored().status).toBe("stuck");
    expect(mounted!.vault.text(FILE)).toContain("status: stuck");
    expect(hookField()).not.toBeNull();
    expect(mounted!.q(".ProseMirror").getAttribute("contenteditable")).toBe("true");
  });

  it("takes a stored change into a field that has none of its own waiting", async () => {
    await openEditor();
    await typeDraft("mine");
    const entry = stored();
    await mounted!.act(() => mounted!.store.actions.saveContent({ calendar: [{ ...entry, hook: "From sync", draft: "theirs" }] }));
    expect(hookField()!.value).toBe("From sync");
    expect(draftEditor().getText()).toBe("mine");
  });

  it("leads to a linked project", async () => {
    mounted = await mountContent(<ContentEditor />, (v) => {
      v.put(...calendarFile("e1", { date: "2026-03-05", status: "idea", stream: "project", entryType: "build-log", linkedProjectId: "p1" }, "Log"));
      v.put("projects/p1.md", "---\nid: p1\ntitle: Launch\nstatus: active\n---\n");
    });
    await mounted.act(() => mounted!.store.navigate("content-editor", mounted!.store.getState().vault.content.calendar[0]));
    await mounted.act(() => mounted!.button("◈ Launch").click());
    expect(mounted.store.getState().activeView).toBe("project");
    expect(mounted.store.getState().activeNote?.id).toBe("p1");
  });
});
