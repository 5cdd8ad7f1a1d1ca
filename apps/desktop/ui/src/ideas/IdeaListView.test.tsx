import { describe, expect, it } from "vitest";
import { settle } from "../testing/render";
import { type MountedView, mountView } from "../testing/vaultView";
import { button, click, typeInto } from "../testing/userInput";
import { fakeClockPerTest } from "../testing/fakeClock";
import { IdeaListView } from "./IdeaListView";

let mounted: MountedView | null = null;
fakeClockPerTest(Date.parse("2026-03-02T09:00:00.000Z"));

const q = (selector: string) => document.body.querySelector(selector) as HTMLElement;
const titles = () => [...document.querySelectorAll("[data-testid=note-card] .note-card-title")].map((t) => t.textContent);

describe("IdeaListView", () => {
  it("lists ideas then big ideas with their display stage, filters by chip and search, and opens the stored note", async () => {
    mounted = await mountView(<IdeaListView />, (v) => {
      v.put("ideas/a.md", "---\nid: a\ntitle: Seed one\ntype: idea\npipelineStage: idea_seed\npossibleOutputs: []\n---\n\n## Idea\n\nBody\n");
      v.put("ideas/b.md", "---\nid: b\ntitle: Plain\ntype: idea\npipelineStage: none\npossibleOutputs: [Thread, Video]\n---\n");
      v.put("big-ideas/g.md", "---\nid: g\ntitle: Thesis one\ntype: bigIdea\n---\n\n## Thesis\n\nConsistency compounds\n");
    });
    const m = mounted;
    expect(titles()).toEqual(["Seed one", "Plain", "Thesis one"]);
    expect([...document.querySelectorAll("[data-testid=note-list-chips] button")].map((b) => b.textContent)).toEqual([
      "all",
      "#idea-seed",
      "#idea",
      "#big-idea-thesis",
    ]);
    expect([...document.querySelectorAll(".note-card-text")].map((t) => t.textContent)).toEqual(["Stage: idea-seed", "Thread · Video", "Consistency compounds…"]);
    await click(button("#idea"));
    expect(titles()).toEqual(["Plain"]);
    expect(q("[data-testid=note-list-count]").textContent).toBe("1 of 3 notes");
    await click(button("all"));
    const search = q("input[aria-label=Search]") as HTMLInputElement;
    await typeInto(search, "ONE");
    expect([...document.querySelectorAll(".note-list-dropdown-title")].map((t) => t.textContent)).toEqual(["Seed one", "Thesis one"]);
    await settle(() => q(".note-list-dropdown-item").dispatchEvent(new MouseEvent("mousedown", { bubbles: true, cancelable: true })));
    expect(search.value).toBe("");
    expect(m.store.getState().activeView).toBe("idea-editor");
    expect(m.store.getState().activeNote).toMatchObject({ id: "a", pipelineStage: "idea_seed" });
    expect(m.store.getState().activeNote).not.toHaveProperty("preview");
    await click(button("+ New Big Idea"));
    expect(m.store.getState().activeNote).toMatchObject({ type: "bigIdea", status: "active", title: "" });
  });
});
