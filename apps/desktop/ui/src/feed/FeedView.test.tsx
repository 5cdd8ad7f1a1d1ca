import { describe, expect, it } from "vitest";
import { settle, settleAll } from "../testing/render";
import { type MountedView, mountView } from "../testing/vaultView";
import { button, click, editorOf, keyDown, leave, richFields, typeRich } from "../testing/userInput";
import { fakeClockPerTest } from "../testing/fakeClock";
import { FeedView } from "./FeedView";

const T0 = Date.parse("2026-03-02T09:00:00.000Z");
const hoursAgo = (h: number) => new Date(T0 - h * 3_600_000).toISOString();
let mounted: MountedView | null = null;
fakeClockPerTest(T0);

const feedFile = (id: string, text: string, { flagged = false, hours = 1, type }: { flagged?: boolean; hours?: number; type?: string } = {}) =>
  `---\nid: ${id}\nflagged: ${flagged}\ncreated: '${hoursAgo(hours)}'\n${type ? `captureType: ${type}\n` : ""}---\n\n${text}\n`;

async function openFeed(files: Record<string, string> = {}) {
  mounted = await mountView(<FeedView />, (v) => {
    for (const [id, text] of Object.entries(files)) v.put(`feed/${id}.md`, text);
  });
  await settle(() => mounted!.store.navigate("feed"));
  mounted.vault.log.length = 0;
  return mounted;
}

const q = (selector: string) => document.body.querySelector(selector) as HTMLElement;
const cardIds = (root = "") => [...document.querySelectorAll(`${root} [data-testid=feed-card]`)].map((c) => c.getAttribute("data-id"));
const gateAnswer = async (question: number, answer: "Yes" | "No") => {
  const row = document.querySelectorAll("[data-testid=three-gate-filter] .gate-question")[question];
  await click([...row.querySelectorAll("button")].find((b) => b.textContent === answer)!);
};

describe("FeedView", () => {
  it("an empty feed explains what to capture", async () => {
    await openFeed();
    expect(q(".k-subtitle").textContent).toBe("Raw thoughts, quotes, questions — process daily");
    expect(q("[data-testid=feed-empty]").textContent).toContain("Capture is empty");
    expect(document.body.textContent).not.toContain("Process All");
  });

  it("captures a trimmed thought with its type and puts it first; a blank one is refused", async () => {
    const m = await openFeed({ old: feedFile("old", "Older thought") });
    await click(button("+ Capture"));
    expect(button("✕ Cancel")).toBeTruthy();
    await click(button("Save to Feed"));
    expect(m.vault.list("feed")).toEqual(["feed/old.md"]);
    await click(button("? Question"));
    const [text, reaction] = richFields(q("[data-testid=capture-form]"));
    await typeRich(text, "  Why does this work?  ");
    await typeRich(reaction, " ");
    await settle(() => keyDown(text, "Enter", { ctrlKey: true }));
    await settleAll();
    const added = m.store.getState().vault.feed[0];
    expect(added).toMatchObject({ text: "Why does this work?", reaction: "", captureType: "question", flagged: false, age: 0, created: "2026-03-02T09:00:00.000Z" });
    expect(m.vault.text(`feed/${added.id}.md`)).toBe(
      `---\nid: ${added.id}\nflagged: false\ncreated: '2026-03-02T09:00:00.000Z'\ncaptureType: question\n---\n\nWhy does this work?\n`,
    );
    expect(q("[data-testid=capture-form]")).toBeNull();
    expect(cardIds()).toEqual([added.id, "old"]);
    await click(button("+ Capture"));
    expect(q("[role=radio][aria-checked=true]").textContent).toBe("✦ Idea");
  });

  it("lists flagged first in store order, or everything by age; the header counts", async () => {
    await openFeed({
      a: feedFile("a", "A", { hours: 5 }),
      b: feedFile("b", "B", { flagged: true, hours: 30 }),
      c: feedFile("c", "C", { hours: 50 }),
      d: feedFile("d", "D", { flagged: true, hours: 2 }),
    });
    expect(q(".k-subtitle").textContent).toBe("4 items · 2 flagged");
    expect(cardIds("[data-testid=feed-flagged]")).toEqual(["b", "d"]);
    expect(cardIds("[data-testid=feed-recent]")).toEqual(["a", "c"]);
    await click(button("Oldest first"));
    expect(cardIds()).toEqual(["c", "b", "a", "d"]);
    await click(button("Newest first"));
    expect(cardIds()).toEqual(["d", "a", "b", "c"]);
    expect(button("Process All (2)")).toBeTruthy();
  });

  it("edits a reaction: Enter saves it trimmed, Escape restores it, blank removes it", async () => {
    const m = await openFeed({ a: feedFile("a", "Thought") });
    // Opened and left without typing: nothing is written.
    await click(button("Click to add reaction…"));
    await leave(richFields(q("[data-testid=feed-card]"))[0]);
    await settleAll();
    expect(m.vault.log.filter((l) => l.startsWith("write feed/"))).toEqual([]);
    await click(button("Click to add reaction…"));
    const field = richFields(q("[data-testid=feed-card]"))[0];
    await typeRich(field, " first take ");
    await settle(() => keyDown(field, "Enter"));
    await settleAll();
    expect(m.vault.text("feed/a.md")).toContain("Thought\n\n→ first take\n");
    await click(button("first take"));
    const again = richFields(q("[data-testid=feed-card]"))[0];
    await typeRich(again, " more");
    await settle(() => keyDown(again, "Escape"));
    await settleAll();
    expect(button("first take")).toBeTruthy();
    await click(button("first take"));
    const blanked = richFields(q("[data-testid=feed-card]"))[0];
    await settle(() => void editorOf(blanked).chain().selectAll().deleteSelection().run());
    await settle(() => keyDown(blanked, "Enter"));
    await settleAll();
    expect(m.vault.text("feed/a.md")).toMatch(/---\n\nThought\n$/);
  });

  it("flags and archives a card", async () => {
    const m = await openFeed({ a: feedFile("a", "Thought"), b: feedFile("b", "Other") });
    await click(q("[data-id=a] button[aria-label='Flag for processing']"));
    expect(m.vault.text("feed/a.md")).toContain("flagged: true");
    expect(q("[data-id=a]").textContent).toContain("⚑ FLAGGED");
    await click(button("Archive", q("[data-id=b]")));
    expect(m.vault.list("archive")).toEqual(["archive/2026-03-02-feed-b.md"]);
    expect(m.vault.has("feed/b.md")).toBe(false);
  });

  it("converts a capture through the gate into a raw insight opened in the editor", async () => {
    const m = await openFeed({ a: feedFile("a", "Compounding beats intensity") });
    await click(button("→ Convert to Insight Note"));
    expect(button("Open Editor →").disabled).toBe(true);
    await gateAnswer(0, "Yes");
    await gateAnswer(1, "Yes");
    await gateAnswer(2, "No");
    expect(q("[data-testid=gate-verdict]").textContent).toBe("2/3 — Solid. Worth converting and developing further.");
    await click(button("Open Editor →"));
    const state = m.store.getState();
    expect(state.activeView).toBe("editor");
    expect(state.noteGateResult).toEqual({ result: "reconsider", gates: [true, true, false] });
    const insight = state.vault.insights[0];
    expect(state.activeNote).toMatchObject({ id: insight.id, title: "Compounding beats intensity", isNew: true });
    expect(m.vault.has("feed/a.md")).toBe(false);
    expect(m.vault.has(`insights/${insight.id}.md`)).toBe(true);
    expect(JSON.parse(m.vault.text(".velmora/today.json")!).kpi).toMatchObject({ insights: 1, notesProcessed: 1 });
    expect(m.vault.list("archive")).toEqual([]);
  });

  it("a gate cancelled or clicked outside leaves the capture as it was", async () => {
    const m = await openFeed({ a: feedFile("a", "Keep me") });
    await click(button("→ Convert to Insight Note"));
    await click(button("Cancel / Skip"));
    expect(q("[data-testid=three-gate-filter]")).toBeNull();
    await click(button("→ Convert to Insight Note"));
    await settle(() => q(".gate-overlay").dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    expect(q("[data-testid=three-gate-filter]")).toBeNull();
    expect(m.vault.log).toEqual([]);
  });

  it("a batch skips to the archive item by item, each with a fresh gate", async () => {
    const m = await openFeed({
      a: feedFile("a", "First flagged", { flagged: true }),
      b: feedFile("b", "Second flagged", { flagged: true }),
      c: feedFile("c", "Not flagged"),
    });
    await click(button("Process All (2)"));
    expect(q(".feed-batch-header").textContent).toContain("Processing 2 items");
    expect(q(".feed-batch-text").textContent).toBe("First flagged");
    await gateAnswer(0, "Yes");
    await gateAnswer(1, "Yes");
    await gateAnswer(2, "Yes");
    expect(button("Convert → Editor (1 left)").disabled).toBe(false);
    await click(button("Cancel / Skip"));
    expect(m.vault.list("archive")).toEqual(["archive/2026-03-02-feed-a.md"]);
    expect(q(".feed-batch-header").textContent).toContain("Processing 1 item");
    expect(q(".feed-batch-text").textContent).toBe("Second flagged");
    expect([...document.querySelectorAll(".gate-question")].map((r) => r.getAttribute("data-answer"))).toEqual(["none", "none", "none"]);
    expect(button("Convert → Editor (0 left)").disabled).toBe(true);
    await click(button("Cancel / Skip"));
    expect(q("[data-testid=batch-overlay]")).toBeNull();
    expect(m.vault.list("feed")).toEqual(["feed/c.md"]);
  });

  it("converting in a batch opens the editor and leaves the rest of the flagged items in the feed", async () => {
    const m = await openFeed({ a: feedFile("a", "First", { flagged: true }), b: feedFile("b", "Second", { flagged: true }) });
    await click(button("Process All (2)"));
    for (const i of [0, 1, 2]) await gateAnswer(i, "Yes");
    await click(button("Convert → Editor (1 left)"));
    expect(m.store.getState().activeView).toBe("editor");
    expect(m.store.getState().noteGateResult?.result).toBe("pass");
    expect(m.vault.list("archive")).toEqual([]);
    expect(m.vault.list("feed")).toEqual(["feed/b.md"]);
  });

  it("a click outside the batch cancels it without archiving", async () => {
    const m = await openFeed({ a: feedFile("a", "First", { flagged: true }) });
    await click(button("Process All (1)"));
    await settle(() => q("[data-testid=batch-overlay]").dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    expect(q("[data-testid=batch-overlay]")).toBeNull();
    expect(m.vault.log).toEqual([]);
  });
});
