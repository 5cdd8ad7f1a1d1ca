import { beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeHost } from "../bridge/testing/fakeHost";
import { fakeClockPerTest } from "../testing/fakeClock";
import type { Rendered } from "../testing/render";
import { inLocaleForBlock } from "../testing/locale";
import { inTimeZoneForBlock } from "../testing/timeZone";
import { button, keyDown, typeInto } from "../testing/userInput";
import { type MountedView, mountView } from "../testing/vaultView";
import type { VaultStore } from "../vault/store/vaultStore";
import type { MemoryVault } from "../vault/testing/memoryVault";
import { WeeklyReview } from "./WeeklyReview";

// Thursday 5 March 2026; the week began on Monday 2 March.
const NOW = Date.parse("2026-03-05T12:00:00.000Z");
const DAY = 86_400_000;
const ago = (days: number) => new Date(NOW - days * DAY).toISOString();

let view: Rendered;
let store: VaultStore;
let vault: MemoryVault;
let host: FakeHost;
let change: MountedView["change"];
const onComplete = vi.fn();
const onClose = vi.fn();

inTimeZoneForBlock("UTC");
fakeClockPerTest(NOW, "date");
beforeEach(() => {
  onComplete.mockReset();
  onClose.mockReset();
});

const log = (date: string, outcomeMet: string | null, tasks: number, improve = "") =>
  JSON.stringify({ date, primaryOutcome: "", outcomeMet, top3: [], top3Completed: [], kpi: { tasks, focusMin: 30, notesProcessed: 1, insights: 0 }, timeBlocks: [], eod: { moved: "", learned: "", improve } });

const spark = (id: string, title: string, created: string) => `---\nid: ${id}\ntitle: ${title}\ncreated: '${created}'\nage_weeks: 0\n---\n`;

async function open(setup: (v: MemoryVault, host: FakeHost) => void = () => {}) {
  ({ view, store, vault, host, change } = await mountView(<WeeklyReview vaultPath="/vault" onComplete={onComplete} onClose={onClose} />, setup));
  await change(() => store.actions.navigate("weekly-review"));
}

const q = <T extends Element = HTMLElement>(selector: string) => view.container.querySelector<T>(selector);
const textOf = (selector: string) => q(selector)?.textContent ?? null;
const step = () => q("[data-testid=weekly-review]")!.getAttribute("data-step");


async function goTo(name: string) {
  while (step() !== name) await change(() => button("Next →").click());
}

describe("WeeklyReview", () => {
  it("harvests the week's daily logs, skipping missing and unreadable ones", async () => {
    await open((_, host) => {
      host.fs.mkdirp("/vault/.velmora/daily-logs");
      host.fs.put("/vault/.velmora/daily-logs/2026-03-01.json", log("2026-03-01", "hit", 50));
      host.fs.put("/vault/.velmora/daily-logs/2026-03-02.json", log("2026-03-02", "hit", 2, "sleep earlier"));
      host.fs.put("/vault/.velmora/daily-logs/2026-03-03.json", log("2026-03-03", "miss", 1));
      host.fs.put("/vault/.velmora/daily-logs/2026-03-04.json", "{");
    });
    expect(textOf(".wr-kicker")).toBe("Weekly Review — Mar 2, 2026");
    expect(step()).toBe("Harvest");
    expect(q("[data-testid=review-banner]")).toBeNull();
    expect(textOf("[data-testid=harvest-warning]")).toBe("Only 2 of 7 days had a logged check-in. KPI totals may be incomplete.");
    expect(textOf("[data-testid=harvest-outcomes]")).toBe("Outcome: 1 hit / 0 partial / 1 miss across 2 days logged");
    expect(textOf(".wr-friction li")).toBe("Mar 2, 2026 sleep earlier");
    // The totals are named as the command center names the day's figures.
    const totals = [...view.container.querySelectorAll<HTMLInputElement>(".wr-metrics input")].map((i) => [i.getAttribute("aria-label"), i.value]);
    expect(totals).toEqual([["Tasks", "3"], ["Focus min", "60"], ["Notes proc.", "2"], ["Insights", "0"]]);
    expect([...view.container.querySelectorAll(".wr-metrics tbody td:first-child")].map((c) => c.textContent)).toEqual(["Tasks", "Focus min", "Notes proc.", "Insights"]);
    expect(textOf("[data-testid=review-progress]")).toBe("Step 1 of 5 — all steps required");
  });

  it("three weeks behind: the red banner switches to the abbreviated run and back, always showing a step", async () => {
    await open((v) => {
      v.put(".velmora/weekly-review.json", JSON.stringify({ available: false, current: {}, completedAt: ago(28) }));
      v.put("sparks/s.md", spark("s", "Old spark", "2026-01-01"));
    });
    expect(textOf("[data-testid=review-banner] span")).toBe("⚠ You've missed 3 weeks. Missed daily logs are preserved in .velmora/daily-logs/. ");
    await goTo("Project Review");
    await change(() => button("Run abbreviated").click());
    expect(step()).toBe("Next Week Setup");
    expect(textOf("[data-testid=review-progress]")).toBe("Step 2 of 2 — abbreviated mode");
    expect(textOf(".wr-skipped")).toBe(
      "Pruning step skipped — 1 stale item (1 spark, 0 raw notes, 0 seeds) need attention. Run Full review to address.",
    );
    await change(() => button("Full review").click());
    expect(step()).toBe("Knowledge Review");
    expect(textOf("[data-testid=review-progress]")).toBe("Step 2 of 5 — all steps required");
  });

  it("knowledge review turns a flagged capture into a raw insight and archives another, staying on the step", async () => {
    await open((v) => {
      v.put("feed/f1.md", "---\nid: f1\ncaptureType: question\nflagged: true\nage: 0\n---\n\nWhy now?\n");
      v.put("feed/f2.md", "---\nid: f2\ncaptureType: idea\nflagged: true\nage: 0\n---\n\nAn idea\n");
    });
    await goTo("Knowledge Review");
    expect(textOf(".wr-subheading")).toBe("⚑ Flagged Feed — 2 need processing");
    await change(() => button("→ Insight", "[data-feed=f1]").click());
    await change(() => button("Archive", "[data-feed=f2]").click());
    expect(textOf(".wr-subheading")).toBe("⚑ Flagged Feed — All clear");
    expect(view.container.textContent).toContain("No flagged items.");
    expect(step()).toBe("Knowledge Review");
    expect(store.getState().vault.insights.map((i) => [i.title, i.status])).toEqual([["Why now?", "raw"]]);
    expect(vault.has("feed/f1.md") || vault.has("feed/f2.md")).toBe(false);
    expect(vault.list("archive")).toHaveLength(1);
    expect(store.getState().activeView).toBe("weekly-review");
  });

  it("pruning promotes and deletes sparks and archives a raw note and a seed without leaving the step", async () => {
    await open((v, host) => {
      host.handle("dialog.message", () => true);
      v.put("sparks/s1.md", spark("s1", "Tiny habits", ago(35).slice(0, 10)));
      v.put("sparks/s2.md", spark("s2", "Loud idea", ago(40).slice(0, 10)));
      v.put("sparks/s3.md", spark("s3", "Fresh", ago(3).slice(0, 10)));
      v.put("insights/r.md", `---\nid: r\ntitle: Old raw\nstatus: raw\nlinks: []\ncreated: '${ago(60).slice(0, 10)}'\nupdated: '2026-01-01'\ntype: insight\ntags: []\n---\n\nText\n`);
      v.put("ideas/seed.md", `---\nid: seed\ntitle: Old seed\ntype: idea\npipelineStage: idea_seed\ncreated: '${ago(70).slice(0, 10)}'\n---\n`);
    });
    await goTo("Pruning");
    expect(textOf("[data-testid=prune-sparks] h3")).toBe("Sparks to action (2 older than 4 weeks)");
    await change(() => button("Promote to Seed", "[data-spark=s1]").click());
    const promoted = store.getState().vault.ideas.find((i) => i.title === "Tiny habits")!;
    expect(promoted).toMatchObject({ pipelineStage: "idea_seed", status: "raw", context: "Promoted from spark: Tiny habits", created: "2026-03-05" });
    expect(vault.has(`ideas/${promoted.id}.md`)).toBe(true);
    expect(vault.has("sparks/s1.md")).toBe(false);
    await change(() => button("Delete", "[data-spark=s2]").click());
    expect(host.callsOf("dialog.message")).toMatchObject([{ buttons: "ok_cancel" }]);
    expect(vault.has("sparks/s2.md")).toBe(false);
    expect(q("[data-testid=prune-sparks]")).toBeNull();
    await change(() => button("Archive", "[data-insight=r]").click());
    await change(() => button("Archive", "[data-idea=seed]").click());
    expect(view.container.textContent).toContain("Nothing to prune this week.");
    expect(step()).toBe("Pruning");
    expect(store.getState().activeView).toBe("weekly-review");
    expect(vault.has("insights/r.md") || vault.has("ideas/seed.md")).toBe(false);
    expect(vault.list("archive")).toHaveLength(2);
    expect(vault.has("sparks/s3.md")).toBe(true);
  });

  it("a spark whose deletion is cancelled stays", async () => {
    await open((v, host) => {
      host.handle("dialog.message", () => false);
      v.put("sparks/s.md", spark("s", "Keep me", "2026-01-01"));
    });
    await goTo("Pruning");
    await change(() => button("Delete", "[data-spark=s]").click());
    expect(vault.has("sparks/s.md")).toBe(true);
    expect(q("[data-spark=s]")).not.toBeNull();
  });

  it("project review: health, warning chips, and reactivating and snoozing paused projects", async () => {
    await open((v) => {
      v.put("projects/a.md", "---\nid: a\ntitle: Alpha\nstatus: active\nhealth: green\nnextActions: []\ndeadline: '2026-03-01'\nsprint:\n  outcome: ''\n  tasks: []\n  endDate: '2026-03-10'\n  reviewDone: false\nbuildLog: []\nstartDate: '2026-03-04'\n---\n");
      v.put("projects/p.md", "---\nid: p\ntitle: Paused one\nstatus: paused\npauseReason: waiting\npauseRevisit: '2026-03-05'\nsprint: {}\nbuildLog: []\n---\n");
      v.put("projects/q.md", "---\nid: q\ntitle: Paused two\nstatus: paused\npauseRevisit: '2026-03-01'\nsprint: {}\nbuildLog: []\n---\n");
    });
    await goTo("Project Review");
    expect(textOf("[data-project=a] .wr-project-outcome")).toBe("No sprint outcome set");
    expect([...view.container.querySelectorAll("[data-project=a] .wr-chip")].map((c) => c.textContent)).toEqual([
      "No next actions",
      "No sprint tasks",
      "Deadline passed",
    ]);
    expect(textOf("[data-project=a] .wr-project-line")).toBe("0% · 0 actions · sprint review pending");
    await change(() => button("Stalled / at risk", "[data-project=a]").click());
    expect(vault.text("projects/a.md")).toContain("health: red");
    expect(textOf("[data-revisit=p]")).toContain("Revisit was Mar 5, 2026");
    await change(() => button("Reactivate", "[data-revisit=p]").click());
    await change(() => button("Snooze 1w", "[data-revisit=q]").click());
    const text = vault.text("projects/p.md")!;
    expect(text).toContain("status: active");
    expect(text).not.toContain("pauseRevisit");
    expect(text).not.toContain("pauseReason");
    expect(vault.text("projects/q.md")).toContain("pauseRevisit: '2026-03-12'");
    expect(q("[data-testid=revisits]")).toBeNull();
  });

  it("completes only with a next-week outcome; Enter in the field writes a line, Enter elsewhere completes", async () => {
    await open((v) => v.put("sparks/s.md", spark("s", "Spark", "2026-03-01")));
    await goTo("Next Week Setup");
    const field = q<HTMLTextAreaElement>("textarea")!;
    expect(document.activeElement).toBe(field);
    const complete = button("Complete Review ✓");
    expect(complete.disabled).toBe(true);
    await change(() => typeInto(field, "   "));
    expect(complete.disabled).toBe(true);
    await change(() => void keyDown(document.body, "Enter"));
    expect(onComplete).not.toHaveBeenCalled();
    await change(() => typeInto(field, "Launch the beta"));
    await change(() => void keyDown(field, "Enter"));
    expect(onComplete).not.toHaveBeenCalled();
    await change(() => void keyDown(document.body, "Enter"));
    expect(onComplete).toHaveBeenCalledTimes(1);
    expect(JSON.parse(vault.text(".velmora/weekly-review.json")!)).toMatchObject({
      completedAt: "2026-03-05T12:00:00.000Z",
      nextWeekOutcome: "Launch the beta",
    });
    expect(vault.text("sparks/s.md")).toContain("age_weeks: 1");
  });

  it("Back and Cancel", async () => {
    await open();
    expect(() => button("← Back")).toThrow();
    await change(() => button("Next →").click());
    await change(() => button("← Back").click());
    expect(step()).toBe("Harvest");
    await change(() => button("Cancel").click());
    await change(() => button("Close review").click());
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});

describe.each([
  ["en-US", { kicker: "Weekly Review — Mar 2, 2026", friction: "Mar 2, 2026 sleep earlier", revisit: "Revisit was Mar 5, 2026" }],
  ["de-DE", { kicker: "Weekly Review — 2. März 2026", friction: "2. März 2026 sleep earlier", revisit: "Revisit was 5. März 2026" }],
])("the review's days in %s", (locale, shown) => {
  inLocaleForBlock(locale);

  it("are written as its users write them: the week, the friction log and a revisit date", async () => {
    await open((v, host) => {
      host.fs.mkdirp("/vault/.velmora/daily-logs");
      host.fs.put("/vault/.velmora/daily-logs/2026-03-02.json", log("2026-03-02", "hit", 2, "sleep earlier"));
      v.put("projects/p.md", "---\nid: p\ntitle: Paused one\nstatus: paused\npauseRevisit: '2026-03-05'\nsprint: {}\nbuildLog: []\n---\n");
    });
    expect(textOf(".wr-kicker")).toBe(shown.kicker);
    expect(textOf(".wr-friction li")).toBe(shown.friction);
    await goTo("Project Review");
    expect(textOf("[data-revisit=p] .wr-age")).toBe(shown.revisit);
  });
});
