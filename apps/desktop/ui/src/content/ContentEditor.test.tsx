import { describe, expect, it, vi } from "vitest";
import { fakeClockPerTest } from "../testing/fakeClock";
import { button, editorOf, find, keyDown, leave, typeInto } from "../testing/userInput";
import { type MountedView, mountView } from "../testing/vaultView";
import { AUTOSAVE_MS, ContentEditor } from "./ContentEditor";
import { calendarFile } from "./testing/fixtures";
import { inLocaleForBlock } from "../testing/locale";

const FILE = ".velmora/content/calendar/e1.md";

let mounted: MountedView | null = null;
fakeClockPerTest(Date.parse("2026-03-04T12:00:00Z"));

async function openEditor(status = "drafting", extra: Record<string, string> = {}) {
  mounted = await mountView(<ContentEditor />, (v) =>
    v.put(...calendarFile("e1", { date: "2026-03-05", channel: "Substack", format: "Newsletter", status, stream: "knowledge", entryType: "short-form", ...extra }, "The hook")),
  );
  const entry = mounted.store.getState().vault.content.calendar[0];
  await mounted!.change(() => mounted!.store.navigate("content-editor", entry));
  return mounted;
}

const hookField = () => mounted!.view.container.querySelector<HTMLTextAreaElement>("[data-field=hook]");
const saveState = () => find("[data-testid=save-state]").textContent;
const draftEditor = () => editorOf(find(".ProseMirror"));
const stored = () => mounted!.store.getState().vault.content.calendar[0];

async function typeDraft(text: string) {
  await mounted!.change(() => {
    const editor = draftEditor();
    editor.commands.setTextSelection(editor.state.doc.content.size - 1);
    editor.commands.insertContent(text);
  });
}

async function wait(ms: number) {
  await mounted!.change(() => vi.advanceTimersByTime(ms));
}

describe("ContentEditor", () => {
  it("shows the entry with its meta line, badge, word target and the saved state", async () => {
    await openEditor();
    expect(hookField()!.value).toBe("The hook");
    expect(find(".content-editor-meta").textContent).toBe("Newsletter · Substack · Mar 5, 2026Short-form");
    expect(find("[data-testid=content-editor-footer]").textContent).toContain("0 wordstarget ~280");
    expect(saveState()).toBe("Auto-saved");
  });

  it("says when no entry is selected and leads back to the dashboard", async () => {
    mounted = await mountView(<ContentEditor />);
    expect(mounted.view.container.textContent).toContain("No entry selected.");
    await mounted!.change(() => button("← Back to Content").click());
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
    expect(find("[data-testid=word-count]").textContent).toBe("3 words");
  });

  it("keeps a draft typed just before the view closes", async () => {
    await openEditor();
    await typeDraft("last words");
    mounted!.view.unmount();
    await mounted!.change();
    expect(mounted!.vault.text(FILE)).toContain("draft: last words");
    mounted = null;
  });

  it("stores the hook trimmed, but never a blank one", async () => {
    await openEditor();
    await typeInto(hookField()!, "  New hook ");
    await wait(AUTOSAVE_MS);
    expect(stored().hook).toBe("New hook");
    expect(hookField()!.value).toBe("  New hook ");
    await typeInto(hookField()!, "   ");
    await wait(AUTOSAVE_MS * 2);
    expect(stored().hook).toBe("New hook");
    expect(saveState()).toBe("Unsaved…");
    expect(mounted!.vault.text(FILE)).toMatch(/\nNew hook\n$/);
  });

  it("saves at once on leaving the hook and on Ctrl+S", async () => {
    await openEditor();
    await typeInto(hookField()!, "Left behind");
    await leave(hookField()!);
    expect(stored().hook).toBe("Left behind");
    expect(saveState()).toBe("Auto-saved");
    await typeInto(hookField()!, "Saved by key");
    let event: KeyboardEvent | undefined;
    await mounted!.change(() => void (event = keyDown(hookField()!, "s", { ctrlKey: true })));
    expect(event!.defaultPrevented).toBe(true);
    expect(stored().hook).toBe("Saved by key");
    expect(stored().draft).toBe("");
  });

  it("locks a ready entry until its status is advanced to stuck", async () => {
    await openEditor("ready");
    expect(hookField()).toBeNull();
    expect(find("h1.content-editor-hook").textContent).toBe("The hook");
    expect(find(".ProseMirror").getAttribute("contenteditable")).toBe("false");
    expect(saveState()).toBe("Draft locked — cycle status to edit");
    await mounted!.change(() => button("● Ready").click());
    expect(stored().status).toBe("stuck");
    expect(mounted!.vault.text(FILE)).toContain("status: stuck");
    expect(hookField()).not.toBeNull();
    expect(find(".ProseMirror").getAttribute("contenteditable")).toBe("true");
  });

  it("takes a stored change into a field that has none of its own waiting", async () => {
    await openEditor();
    await typeDraft("mine");
    const entry = stored();
    await mounted!.change(() => mounted!.store.actions.saveContent({ calendar: [{ ...entry, hook: "From sync", draft: "theirs" }] }));
    expect(hookField()!.value).toBe("From sync");
    expect(draftEditor().getText()).toBe("mine");
  });

  it("leads to a linked project", async () => {
    mounted = await mountView(<ContentEditor />, (v) => {
      v.put(...calendarFile("e1", { date: "2026-03-05", status: "idea", stream: "project", entryType: "build-log", linkedProjectId: "p1" }, "Log"));
      v.put("projects/p1.md", "---\nid: p1\ntitle: Launch\nstatus: active\n---\n");
    });
    await mounted!.change(() => mounted!.store.navigate("content-editor", mounted!.store.getState().vault.content.calendar[0]));
    await mounted!.change(() => button("◈ Launch").click());
    expect(mounted.store.getState().activeView).toBe("project");
    expect(mounted.store.getState().activeNote?.id).toBe("p1");
  });
});

describe.each([
  ["en-US", "Newsletter · Substack · Mar 5, 2026"],
  ["de-DE", "Newsletter · Substack · 5. März 2026"],
])("the content editor in %s", (locale, meta) => {
  inLocaleForBlock(locale);

  it("writes the entry's day in its meta line as its users write it, and keeps it stored as it was", async () => {
    await openEditor();
    expect(find(".content-editor-meta .content-meta").textContent).toBe(meta);
    expect(stored().date).toBe("2026-03-05");
  });
});

describe("the content editor's hook", () => {
  it("wraps as a note title does: one line of text in a field that grows with it", async () => {
    await openEditor();
    const field = hookField()!;
    expect([field.tagName, field.classList.contains("title-field")]).toEqual(["TEXTAREA", true]);
    await typeInto(field, "A hook\nthat was pasted");
    expect(field.value).toBe("A hook that was pasted");
  });
});
