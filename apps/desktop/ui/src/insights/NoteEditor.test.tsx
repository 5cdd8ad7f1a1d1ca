import { describe, expect, it, vi } from "vitest";
import { settle, settleAll } from "../testing/render";
import { type MountedView, mountView } from "../testing/vaultView";
import { button, click, keyDown, leave, richFields, typeInto, typeRich } from "../testing/userInput";
import { fakeClockPerTest } from "../testing/fakeClock";
import { insightFile } from "../vault/testing/storeHarness";
import type { ActiveNote } from "../vault/store/storeTypes";
import { newInsightDraft } from "../notes/drafts";
import { NEW_INSIGHT_GUARD, NoteEditor } from "./NoteEditor";

const T0 = Date.parse("2026-03-02T09:00:00.000Z");
let mounted: MountedView | null = null;
fakeClockPerTest(T0);

const linkedFile = (id: string, title: string, target: string) =>
  insightFile(id, title, "")
    .replace("status: raw", "status: linked")
    .replace("links: []", `links:\n  - id: ${target}\n    reason: shared cause\n    direction: downstream`);

async function openEditor(open: (m: MountedView) => ActiveNote | null = (m) => m.store.getState().vault.insights.find((i) => i.id === "i1") as never) {
  const onLinkAdd = vi.fn();
  mounted = await mountView(<NoteEditor onLinkAdd={onLinkAdd} />, (v) => {
    v.put("insights/i1.md", insightFile("i1", "First"));
    v.put("insights/i2.md", linkedFile("i2", "Second", "i1"));
    v.put("insights/i3.md", linkedFile("i3", "Third", "c1"));
    v.put("connections/c1.md", "---\nid: c1\ntitle: Capture + Processing\nsources:\n  - i3\n---\n\nBody\n");
  });
  const note = open(mounted);
  await settle(() => mounted!.store.navigate("editor", note));
  await settleAll();
  mounted.vault.log.length = 0;
  return { ...mounted, onLinkAdd };
}

const q = (selector: string) => document.body.querySelector(selector) as HTMLElement;
const writesOf = (m: MountedView, path: string) => m.vault.log.filter((l) => l === `write ${path}`).length;
const status = () => q("[data-testid=save-status]")?.textContent;

describe("NoteEditor drafts", () => {
  it("a keystroke in a saved note writes it once, 500 ms later", async () => {
    const m = await openEditor();
    await typeInto(q("[aria-label=Title]"), "First, sharper");
    expect(status()).toBe("Unsaved…");
    await vi.advanceTimersByTimeAsync(499);
    expect(writesOf(m, "insights/i1.md")).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    await settleAll();
    expect(writesOf(m, "insights/i1.md")).toBe(1);
    expect(m.vault.text("insights/i1.md")).toContain("title: First, sharper");
    expect(status()).toBe("Auto-saved");
  });

  it("leaving a field within 500 ms writes once, on blur; leaving fields without typing writes nothing", async () => {
    const m = await openEditor();
    for (const untouched of [q("[aria-label=Title]"), ...richFields(document.body)]) await leave(untouched);
    await settleAll();
    expect(writesOf(m, "insights/i1.md")).toBe(0);
    const field = richFields(document.body)[0];
    await typeRich(field, "Bold claim");
    await leave(field);
    await vi.advanceTimersByTimeAsync(2000);
    await settleAll();
    expect(writesOf(m, "insights/i1.md")).toBe(1);
    expect(m.vault.text("insights/i1.md")).toContain("Bold claim");
    expect(m.vault.text("insights/i1.md")).toContain("updated: '2026-03-02'");
    await leave(q("[aria-label=Title]"));
    expect(writesOf(m, "insights/i1.md")).toBe(1);
  });

  it("Ctrl+S saves at once; closing the editor saves a dirty draft", async () => {
    const m = await openEditor();
    const title = q("[aria-label=Title]");
    await typeInto(title, "Saved by key");
    const event = keyDown(title, "s", { ctrlKey: true });
    await settleAll();
    expect(event.defaultPrevented).toBe(true);
    expect(writesOf(m, "insights/i1.md")).toBe(1);
    await typeInto(title, "Saved on close");
    await settle(() => m.unmount());
    await settleAll();
    expect(m.vault.text("insights/i1.md")).toContain("title: Saved on close");
  });

  it("a reload of the open note while typing keeps the drafts; once saved, the next update is taken", async () => {
    const m = await openEditor();
    const title = q("[aria-label=Title]") as HTMLInputElement;
    await typeInto(title, "Typing here");
    m.vault.put("insights/i1.md", insightFile("i1", "Changed elsewhere"));
    await settle(() => void m.store.reload());
    await settleAll();
    expect(title.value).toBe("Typing here");
    await vi.advanceTimersByTimeAsync(500);
    await settleAll();
    m.vault.put("insights/i1.md", insightFile("i1", "Changed again"), T0 + 10_000);
    await settle(() => void m.store.reload());
    await settleAll();
    expect(title.value).toBe("Changed again");
  });

  it("a new note writes nothing until Save; a blank title shows the box; the guard holds until it is saved", async () => {
    const draft = newInsightDraft();
    const m = await openEditor(() => draft as unknown as ActiveNote);
    const title = q("[aria-label=Title]");
    await typeInto(title, "   ");
    await leave(title);
    await vi.advanceTimersByTimeAsync(1000);
    await settleAll();
    expect(m.vault.log).toEqual([]);
    await settle(() => m.store.navigate("insights"));
    expect(m.store.getState().navBlock?.message).toBe(NEW_INSIGHT_GUARD);
    await settle(() => m.store.cancelNavigation());
    await click(button("Save"));
    expect(m.boxes()).toEqual([{ message: "Add a title so this insight is easy to find later.", title: "Title required", kind: "info", buttons: "ok" }]);
    expect(m.vault.has(`insights/${draft.id}.md`)).toBe(false);
    await typeInto(title, "Named at last");
    keyDown(title, "s", { metaKey: true });
    await settleAll();
    expect(m.vault.text(`insights/${draft.id}.md`)).toContain("title: Named at last");
    expect(status()).toBe("Auto-saved");
    await settle(() => m.store.navigate("insights"));
    expect(m.store.getState().activeView).toBe("insights");
  });
});

describe("NoteEditor links, sparks and archiving", () => {
  it("shows backlinks and outgoing links; × removes every link to the target and keeps the status", async () => {
    const m = await openEditor((m) => m.store.getState().vault.insights.find((i) => i.id === "i2") as never);
    expect([...document.querySelectorAll("[data-testid=insight-connections] [data-testid=insight-link]")].map((r) => r.textContent)).toEqual([
      '↓First"shared cause"×',
    ]);
    await click(document.querySelector("[data-testid=insight-connections] button[aria-label='Remove link']")!);
    expect(m.vault.text("insights/i2.md")).toContain("links: []");
    expect(m.vault.text("insights/i2.md")).toContain("status: linked");
    expect(q("[data-testid=unlinked-banner]").textContent).toContain("No connections yet — this note won't appear in graphs");
  });

  it("a starter insight linked to a connection shows that connection and opens it, with no unlinked banner", async () => {
    const m = await openEditor((m) => m.store.getState().vault.insights.find((i) => i.id === "i3") as never);
    expect(q("[data-testid=unlinked-banner]")).toBeNull();
    expect([...document.querySelectorAll("[data-testid=insight-connections] [data-testid=insight-link]")].map((r) => r.textContent)).toEqual([
      '↓Capture + Processing"shared cause"×',
    ]);
    await click(document.querySelector("[data-testid=insight-connections] .insight-link-open")!);
    expect(m.store.getState().activeView).toBe("connection-editor");
    expect(m.store.getState().activeNote?.id).toBe("c1");
  });

  it("lists an insight that links here as a backlink with its reason", async () => {
    await openEditor();
    const backlinks = [...document.querySelectorAll("[data-testid=backlink]")].map((b) => b.textContent);
    expect(backlinks).toEqual(['insightSecond"shared cause"']);
  });

  it("flags a linked note as a spark once", async () => {
    const m = await openEditor((m) => m.store.getState().vault.insights.find((i) => i.id === "i2") as never);
    await click(button("Flag as Spark"));
    const spark = m.store.getState().vault.sparks[0];
    expect(spark).toMatchObject({ title: "Second", created: "2026-03-02", age_weeks: 0, flag: null, sourceInsight: "i2", angle: "" });
    expect(m.vault.has(`sparks/${spark.id}.md`)).toBe(true);
    expect(document.body.textContent).toContain("In Spark Pipeline");
  });

  it("a raw note cannot be flagged as a spark", async () => {
    await openEditor();
    const flag = button("Flag as Spark");
    expect(flag.disabled).toBe(true);
    expect(flag.title).toBe("Need status #linked or #used to flag as Spark");
  });

  it("archiving clears the guard first: no dialog follows and the note is never written back next to its record", async () => {
    const m = await openEditor((m) => m.store.getState().vault.insights.find((i) => i.id === "i1") as never);
    await typeInto(q("[aria-label=Title]"), "Half typed");
    m.answers.push(true);
    await click(button("Archive"));
    await vi.advanceTimersByTimeAsync(1000);
    await settleAll();
    const state = m.store.getState();
    expect(state.activeView).toBe("insights");
    expect(state.navBlock).toBeNull();
    expect(m.vault.has("insights/i1.md")).toBe(false);
    expect(m.vault.list("archive")).toEqual(["archive/2026-03-02-insight-i1.md"]);
    // The other note loses its link to the archived one.
    expect(m.vault.text("insights/i2.md")).toContain("links: []");
    expect(m.boxes()[0]).toEqual({ message: "Archive this insight? This cannot be undone easily.", title: "Archive", kind: "warning", buttons: "ok_cancel" });
  });

  it("archiving a blank new insight that was never written discards it: no file at all", async () => {
    const draft = newInsightDraft();
    const m = await openEditor(() => draft as unknown as ActiveNote);
    await typeInto(q("[aria-label=Title]"), "Never saved");
    m.answers.push(false);
    await click(button("Archive"));
    expect(m.store.getState().activeView).toBe("editor");
    m.answers.push(true);
    await click(button("Archive"));
    await vi.advanceTimersByTimeAsync(1000);
    await settleAll();
    expect(m.store.getState().activeView).toBe("insights");
    expect(m.store.getState().navBlock).toBeNull();
    expect(m.vault.log).toEqual(["write .velmora/workspace.json"]);
  });
});

describe("NoteEditor without a note", () => {
  it("asks for a note", async () => {
    mounted = await mountView(<NoteEditor onLinkAdd={() => {}} />);
    expect(q("[data-testid=note-editor-empty]").textContent).toBe("◎Select a note to open it");
  });
});

