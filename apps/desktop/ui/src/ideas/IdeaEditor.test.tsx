import { describe, expect, it, vi } from "vitest";
import { settle, settleAll } from "../testing/render";
import { type MountedView, mountView } from "../testing/vaultView";
import { button, click, keyDown, leave, richFields, typeInto, typeRich } from "../testing/userInput";
import { fakeClockPerTest } from "../testing/fakeClock";
import { newBigIdeaDraft, newIdeaDraft } from "../notes/drafts";
import type { ActiveNote } from "../vault/store/storeTypes";
import { insightFile } from "../vault/testing/storeHarness";
import { IdeaEditor } from "./IdeaEditor";

const T0 = Date.parse("2026-03-02T09:00:00.000Z");
let mounted: MountedView | null = null;
fakeClockPerTest(T0);

const ideaFile = (id: string, fields: string) => `---\nid: ${id}\ntitle: Stored idea\ntype: idea\n${fields}created: '2026-01-01'\nstatus: idea\ntags:\n  - '#idea'\n---\n\n## Idea\n\nBody text\n`;

async function openEditor(note: (m: MountedView) => ActiveNote) {
  mounted = await mountView(<IdeaEditor />, (v) => {
    v.put("insights/a.md", insightFile("a", "Alpha"));
    v.put("ideas/s.md", ideaFile("s", "pipelineStage: idea_seed\nformatTarget: thread\nsourceConnections:\n  - gone\npossibleOutputs:\n  - Thread\n"));
  });
  const m = mounted;
  await settle(() => m.store.navigate("idea-editor", note(m)));
  await settleAll();
  m.vault.log.length = 0;
  return m;
}

const q = (selector: string) => document.body.querySelector(selector) as HTMLElement;
const fileWrites = (m: MountedView) => m.vault.log.filter((l) => !l.includes("workspace.json"));
const stage = (label: string) => [...document.querySelectorAll<HTMLButtonElement>("[data-testid=idea-stages] button")].find((b) => b.textContent?.startsWith(label))!;
const format = (label: string) => [...document.querySelectorAll<HTMLButtonElement>("[data-testid=idea-formats] button")].find((b) => b.textContent?.trim() === label)!;

describe("IdeaEditor", () => {
  it("a new idea is written only at its first save: leaving its title without typing writes it, title empty", async () => {
    const draft = newIdeaDraft();
    const m = await openEditor(() => draft as unknown as ActiveNote);
    expect(fileWrites(m)).toEqual([]);
    await leave(q("[aria-label=Title]"));
    expect(m.vault.text(`ideas/${draft.id}.md`)).toBe(
      `---\nid: ${draft.id}\ntitle: ''\ntype: idea\npipelineStage: none\nformatTarget: none\nsourceConnections: []\npossibleOutputs: []\ncreated: '2026-03-02'\nstatus: idea\ntags:\n  - '#idea'\n---\n\n`,
    );
    expect(m.store.getState().vault.ideas[0].id).toBe(draft.id);
    expect(JSON.parse(m.vault.text(".velmora/workspace.json")!)).toMatchObject({ activeView: "idea-editor", activeNoteId: draft.id, activeNoteType: "idea" });
  });

  it("shows when the idea was made as a day in the user's locale, a starter note's time stamp too", async () => {
    const m = await openEditor((v) => v.store.getState().vault.ideas.find((i) => i.id === "s") as unknown as ActiveNote);
    expect(q(".k-props").textContent).toBe("Jan 1, 2026");
    const starter = { ...m.store.getState().vault.ideas[0], id: "seed-idea-001", created: "2025-03-13T10:00:00.000Z" };
    await settle(() => m.store.navigate("idea-editor", starter as unknown as ActiveNote));
    expect(q(".k-props").textContent).toBe("Mar 13, 2025");
  });

  it("a stored idea only looked at is never written: leaving its fields without typing writes nothing", async () => {
    const m = await openEditor((v) => v.store.getState().vault.ideas.find((i) => i.id === "s") as unknown as ActiveNote);
    for (const field of [q("[aria-label=Title]"), ...richFields(document.body)]) await leave(field);
    await settle(() => m.unmount());
    await settleAll();
    expect(fileWrites(m).filter((l) => l.startsWith("write ideas/"))).toEqual([]);
  });

  it("typing saves 500 ms later; Ctrl+S at once; closing saves a dirty draft without moving", async () => {
    const draft = newIdeaDraft();
    const m = await openEditor(() => draft as unknown as ActiveNote);
    const title = q("[aria-label=Title]");
    await typeInto(title, "Weekly digest");
    expect(q("[data-testid=save-status]").textContent).toBe("Unsaved…");
    await vi.advanceTimersByTimeAsync(500);
    await settleAll();
    expect(fileWrites(m)).toEqual([`write ideas/${draft.id}.md`]);
    await typeRich(richFields(document.body)[0], "What it solves");
    keyDown(richFields(document.body)[0], "s", { ctrlKey: true });
    await settleAll();
    expect(m.vault.text(`ideas/${draft.id}.md`)).toContain("## Idea\n\nWhat it solves\n");
    await typeRich(richFields(document.body)[1], "Founders");
    await settle(() => m.unmount());
    await settleAll();
    expect(m.vault.text(`ideas/${draft.id}.md`)).toContain("## Context\n\nFounders\n");
  });

  it("Idea Seed waits for a source that exists; the format targets wait for Idea Seed and keep their value", async () => {
    const m = await openEditor((m) => m.store.getState().vault.ideas.find((i) => i.id === "s") as never);
    expect(q("[data-testid=idea-sources]").textContent).toBe("◎ gone×");
    expect(stage("Idea Seed").disabled).toBe(true);
    expect(stage("Idea Seed").textContent).toBe("Idea Seed — link insight first");
    expect(stage("Idea Seed").title).toBe("Link at least 1 insight or connection note first");
    expect(format("Thread").getAttribute("aria-pressed")).toBe("true");
    await click(stage("Idea"));
    expect(m.vault.text("ideas/s.md")).toContain("pipelineStage: none\nformatTarget: thread\n");
    expect(format("Video").disabled).toBe(true);
    expect(format("Video").title).toBe("Set pipeline stage to Idea Seed first");
    await click(button("+ Link insight or connection"));
    expect([...document.querySelectorAll("[data-testid=idea-source-picker] .idea-candidate")].map((c) => c.textContent)).toEqual(["#raw Alpha"]);
    await click(q("[data-testid=idea-source-picker] .idea-candidate"));
    expect(m.vault.text("ideas/s.md")).toContain("sourceConnections:\n  - gone\n  - a\n");
    await click(stage("Idea Seed"));
    await click(format("Video"));
    expect(m.vault.text("ideas/s.md")).toContain("pipelineStage: idea_seed\nformatTarget: video\n");
  });

  it("a reload of the idea on screen keeps the source picker open with its search", async () => {
    const m = await openEditor((m) => m.store.getState().vault.ideas.find((i) => i.id === "s") as never);
    await click(button("+ Link insight or connection"));
    await typeInto(q("[data-testid=idea-source-picker] input"), "alp");
    m.vault.put("ideas/s.md", ideaFile("s", "pipelineStage: none\n").replace("Stored idea", "Renamed elsewhere"), T0 + 5000);
    await settle(() => void m.store.reload());
    await settleAll();
    expect((q("[aria-label=Title]") as HTMLInputElement).value).toBe("Renamed elsewhere");
    expect((q("[data-testid=idea-source-picker] input") as HTMLInputElement).value).toBe("alp");
  });

  it("possible outputs: Enter adds a trimmed output, × removes it by position", async () => {
    const m = await openEditor((m) => m.store.getState().vault.ideas.find((i) => i.id === "s") as never);
    const input = q("input[aria-label='Possible output']");
    await typeInto(input, "  Workshop ");
    await settle(() => keyDown(input, "Enter"));
    await settleAll();
    expect(m.vault.text("ideas/s.md")).toContain("possibleOutputs:\n  - Thread\n  - Workshop\n");
    await click(document.querySelectorAll("button[aria-label='Remove output']")[0]);
    expect(m.vault.text("ideas/s.md")).toContain("possibleOutputs:\n  - Workshop\n");
  });

  it("a big idea keeps its thesis and archives after confirmation", async () => {
    const draft = newBigIdeaDraft();
    const m = await openEditor(() => draft as unknown as ActiveNote);
    expect(q(".idea-label").textContent).toBe("Big Idea Note");
    await typeInto(q("[aria-label=Title]"), "Small inputs win");
    await typeRich(richFields(document.body)[0], "My argument is that consistency compounds.");
    await leave(richFields(document.body)[0]);
    expect(m.vault.text(`big-ideas/${draft.id}.md`)).toContain("## Thesis\n\nMy argument is that consistency compounds.\n");
    m.answers.push(true);
    await click(button("Archive"));
    expect(m.boxes()[0]).toEqual({ message: "Archive this idea?", title: "Archive", kind: "warning", buttons: "ok_cancel" });
    expect(m.store.getState().activeView).toBe("ideas");
    expect(m.vault.has(`big-ideas/${draft.id}.md`)).toBe(false);
    expect(m.vault.list("archive")).toEqual([`archive/2026-03-02-bigIdea-${draft.id}.md`]);
  });
});
