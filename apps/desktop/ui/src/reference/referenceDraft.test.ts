import { beforeEach, describe, expect, it, vi } from "vitest";
import { fakeClockPerTest } from "../testing/fakeClock";
import type { ReferenceItem } from "../vault/formats/types";
import { todayIso } from "../vault/state/dates";
import { AUTOSAVE_DELAY_MS, type DraftField, ReferenceDraft } from "./referenceDraft";

const TODAY = "2026-03-02";

function ref(id: string, fields: Partial<ReferenceItem> = {}): ReferenceItem {
  return { id, title: `T${id}`, category: "tool", url: "https://a.example", tags: ["#x"], created: "2026-01-01", updated: "2026-01-01", content: "body", ...fields };
}

let saved: ReferenceItem[];
let draft: ReferenceDraft;

fakeClockPerTest(Date.parse(`${TODAY}T10:00:00Z`));
beforeEach(() => {
  saved = [];
  draft = new ReferenceDraft((item) => saved.push(item), () => todayIso());
});


const state = () => draft.snapshot();

describe("reference drafts", () => {
  it("a keystroke marks the draft dirty and 500 ms later saves all four drafts with today's date", () => {
    draft.load(ref("a"));
    draft.setCategory("framework");
    saved = [];
    draft.edit("title", "New title");
    draft.edit("url", "https://b.example");
    expect(state().dirty).toBe(true);
    vi.advanceTimersByTime(AUTOSAVE_DELAY_MS - 1);
    expect(saved).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(saved).toEqual([{ ...ref("a"), title: "New title", url: "https://b.example", category: "framework", updated: TODAY }]);
    expect(state().dirty).toBe(false);
  });

  it("each keystroke restarts the timer", () => {
    draft.load(ref("a"));
    draft.edit("content", "b");
    vi.advanceTimersByTime(400);
    draft.edit("content", "bo");
    vi.advanceTimersByTime(400);
    expect(saved).toEqual([]);
    vi.advanceTimersByTime(100);
    expect(saved.map((s) => s.content)).toEqual(["bo"]);
  });

  it.each<[string, DraftField[], Partial<ReferenceItem>]>([
    ["leaving the title saves the title only", ["title"], { title: "typed title" }],
    ["leaving the URL saves the URL only", ["url"], { url: "typed url" }],
    ["leaving the content saves the content only", ["content"], { content: "typed content" }],
    ["Ctrl/Cmd+S saves title, content and URL", ["title", "content", "url"], { title: "typed title", url: "typed url", content: "typed content" }],
  ])("%s at once, stopping the timer", (_name, fields, expected) => {
    draft.load(ref("a"));
    draft.edit("title", "typed title");
    draft.edit("url", "typed url");
    draft.edit("content", "typed content");
    draft.saveFields(fields);
    expect(saved).toEqual([{ ...ref("a"), ...expected, updated: TODAY }]);
    expect(state().dirty).toBe(false);
    vi.advanceTimersByTime(AUTOSAVE_DELAY_MS * 2);
    expect(saved).toHaveLength(1);
  });

  it("a category button and a tag change save that field at once onto the last saved item", () => {
    draft.load(ref("a"));
    draft.edit("title", "typed");
    draft.saveFields(["title"]);
    // The store's update has not arrived yet: the next save still builds on the title just saved.
    draft.setCategory("checklist");
    draft.setTags(["#x", "#y"]);
    expect(saved.map((s) => [s.title, s.category, s.tags])).toEqual([
      ["typed", "tool", ["#x"]],
      ["typed", "checklist", ["#x"]],
      ["typed", "checklist", ["#x", "#y"]],
    ]);
    expect(state().drafts.category).toBe("checklist");
  });

  it("moving to another item saves a dirty draft, with all four fields, onto the item it was typed in", () => {
    draft.load(ref("a"));
    draft.edit("title", "half typed");
    draft.load(ref("b"));
    expect(saved).toEqual([{ ...ref("a"), title: "half typed", updated: TODAY }]);
    expect(state()).toMatchObject({ item: ref("b"), drafts: { title: "Tb" }, dirty: false });
    vi.advanceTimersByTime(AUTOSAVE_DELAY_MS);
    expect(saved).toHaveLength(1);
  });

  it("closing the editor saves a dirty draft and nothing when clean", () => {
    draft.load(ref("a"));
    draft.dispose();
    expect(saved).toEqual([]);
    draft.edit("content", "last words");
    draft.dispose();
    expect(saved.map((s) => s.content)).toEqual(["last words"]);
    vi.advanceTimersByTime(AUTOSAVE_DELAY_MS);
    expect(saved).toHaveLength(1);
  });

  it("a store update of the item is loaded while clean and left aside while dirty, but kept as the base", () => {
    draft.load(ref("a"));
    draft.setTagInput("half a tag");
    draft.load(ref("a", { title: "From disk", updated: "2026-02-01" }));
    expect(state()).toMatchObject({ drafts: { title: "From disk" }, tagInput: "" });

    draft.edit("title", "mine");
    draft.load(ref("a", { title: "Other device", tags: ["#new"], updated: "2026-02-02" }));
    expect(state().drafts.title).toBe("mine");
    vi.advanceTimersByTime(AUTOSAVE_DELAY_MS);
    expect(saved).toEqual([{ ...ref("a"), title: "mine", tags: ["#new"], updated: TODAY }]);
  });

  it("saves no empty URL or default category onto an item that has none (a note written elsewhere)", () => {
    const written = { id: "w", title: "Reading list", content: "Books", tags: [] } as unknown as ReferenceItem;
    draft.load(written);
    draft.edit("content", "Books and papers");
    vi.advanceTimersByTime(AUTOSAVE_DELAY_MS);
    draft.edit("url", "");
    draft.saveFields(["title", "content", "url"]);
    expect(saved).toEqual([
      { ...written, content: "Books and papers", updated: TODAY },
      { ...written, content: "Books and papers", updated: TODAY },
    ]);
  });

  it("loads an item with missing fields as empty drafts, category other", () => {
    draft.load({ id: "z" } as ReferenceItem);
    expect(state().drafts).toEqual({ title: "", content: "", url: "", category: "other" });
    draft.load(ref("y", { category: "nonsense" }));
    expect(state().drafts.category).toBe("nonsense");
  });

  it("does nothing without an item", () => {
    draft.load(null);
    draft.edit("title", "x");
    draft.saveFields(["title"]);
    draft.setCategory("tool");
    draft.dispose();
    expect(saved).toEqual([]);
    expect(state().item).toBeNull();
  });
});
