import { beforeEach, describe, expect, it, vi } from "vitest";
import { CONTENT_REVIEW_KEY } from "../prefs/localPrefs";
import { fakeClockPerTest } from "../testing/fakeClock";
import { button, click, find, leave, typeInto } from "../testing/userInput";
import { type MountedView, mountView } from "../testing/vaultView";
import type { MemoryVault } from "../vault/testing/memoryVault";
import { ContentDashboard } from "./ContentDashboard";
import { calendarEntry, calendarFile, performanceEntry } from "./testing/fixtures";
import { inLocaleForBlock } from "../testing/locale";

let mounted: MountedView | null = null;
const writeText = vi.fn(async (_text: string) => {});
const scrolled: Element[] = [];

// Wednesday 4 March 2026, midday.
fakeClockPerTest(new Date(2026, 2, 4, 12).getTime(), "date");

beforeEach(() => {
  localStorage.clear();
  writeText.mockClear();
  Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
  scrolled.length = 0;
  Element.prototype.scrollIntoView = function (this: Element) {
    scrolled.push(this);
  };
});

async function openDashboard(setup: (v: MemoryVault) => void = () => {}) {
  mounted = await mountView(<ContentDashboard />, setup);
  return mounted;
}

const section = (id: string) => find(`[data-testid=${id}]`);
const text = (id: string) => section(id).textContent ?? "";
const content = () => mounted!.store.getState().vault.content;
const files = (folder: string) => mounted!.vault.list(folder);
const field = (within: Element, name: string) => within.querySelector(`[data-field=${name}]`) as HTMLInputElement;

describe("ContentDashboard on an empty vault", () => {
  it("shows the empty pipeline, the never-reviewed nudge and every empty text", async () => {
    await openDashboard();
    const page = mounted!.view.container.textContent ?? "";
    expect([...mounted!.view.container.querySelectorAll(".content-inventory-count")].map((c) => c.textContent)).toEqual(["0 / 30", "0 / 15", "0 / 5"]);
    expect([...mounted!.view.container.querySelectorAll(".content-band")].map((b) => b.textContent)).toEqual(["RED", "RED", "RED"]);
    for (const expected of [
      "Not reviewed in ever — still accurate?",
      "No content scheduled this week — add entries in the Calendar below.",
      "No theses yet.",
      "No seeds yet.",
      "No sparks yet.",
      "Calendar empty — add entries above.",
      "No entries yet — log after every publish.",
      "No linked assets — confirm MOCs, add active projects, or create a Content area.",
      "Cadence: 1 long-form/week · 5 short-form/week",
    ]) {
      expect(page).toContain(expected);
    }
    expect(find(".content-section-title").textContent).toBe("Idea Pipeline Inventory");
    expect(section("north-star").querySelector("h2")!.textContent).toBe(" Content North Star");
  });
});

describe("the north star", () => {
  const northStar = "---\naudience: A\npromise: P\nthemes:\n  - label: One\n  - label: Two\n    mocId: m1\n  - label: Three\n---\n";

  it("saves audience and promise on leaving the field and marks the review date", async () => {
    await openDashboard();
    const audience = field(section("north-star"), "audience");
    await typeInto(audience, "  Solo builders ");
    await leave(audience);
    await click(button("Mark reviewed"));
    expect(mounted!.vault.text(".velmora/content/north-star.md")).toMatch(
      /^---\naudience: Solo builders\npromise: ''\nthemes: \[\]\nlastReviewedAt: '2026-03-04'\n---\n/,
    );
    expect(text("north-star")).not.toContain("still accurate?");
  });

  it("removing a middle theme leaves every other row with its own label and link", async () => {
    await openDashboard((v) => {
      v.put(".velmora/content/north-star.md", northStar);
      v.put("mocs/m1.md", "---\nid: m1\ntheme: Systems\nstatus: active\n---\n");
      v.put("mocs/m2.md", "---\nid: m2\ntheme: Habits\nstatus: active\n---\n");
    });
    const rows = () => [...section("north-star").querySelectorAll("[data-testid=theme-row]")];
    const labels = () => rows().map((r) => (r.querySelector("input") as HTMLInputElement).value);
    expect(labels()).toEqual(["One", "Two", "Three"]);
    // The first row's label is being edited when the second row goes.
    const first = rows()[0].querySelector("input") as HTMLInputElement;
    await typeInto(first, "One edited");
    await click(button("Remove theme", rows()[1]));
    expect(labels()).toEqual(["One edited", "Three"]);
    await leave(first);
    const third = rows()[1].querySelector("input") as HTMLInputElement;
    await typeInto(third, "Third");
    await leave(third);
    await typeInto(rows()[1].querySelector("select")!, "m2");
    expect(content().northStar.themes).toEqual([{ label: "One edited" }, { label: "Third", mocId: "m2" }]);
    expect(mounted!.vault.text(".velmora/content/north-star.md")).toContain("themes:\n  - label: One edited\n  - label: Third\n    mocId: m2\n");
  });

  it("adds themes up to five", async () => {
    await openDashboard((v) => v.put(".velmora/content/north-star.md", northStar));
    await click(button("+ Add theme"));
    await click(button("+ Add theme"));
    expect(content().northStar.themes).toHaveLength(5);
    expect(() => button("+ Add theme")).toThrow();
  });
});

describe("the content calendar", () => {
  it("adds an entry, publishes it once ready and deletes it with its performance entry", async () => {
    await openDashboard();
    await click(button("+ Add entry"));
    const form = section("calendar-add-form");
    await typeInto(field(form, "date"), "2026-03-05");
    await typeInto(field(form, "hook"), "  Why systems win ");
    await typeInto(field(form, "channel"), "Substack");
    await typeInto(form.querySelector("select[data-field=status]") as HTMLSelectElement, "ready");
    await click(button("Add"));
    const [entry] = content().calendar;
    expect(entry).toMatchObject({ date: "2026-03-05", hook: "Why systems win", format: "Short-form", status: "ready", stream: "knowledge" });
    expect(files(".velmora/content/calendar")).toEqual([`.velmora/content/calendar/${entry.id}.md`]);
    expect(text("this-week")).toContain("Why systems win");

    await click(button("✓ Publish", section("this-week")));
    expect(content().calendar[0].status).toBe("published");
    expect(content().performance).toEqual([
      { title: "Why systems win", date: "2026-03-04", platform: "Substack", opens: 0, clicks: 0, note: "", calendarId: entry.id },
    ]);
    expect(files(".velmora/content/performance")).toEqual([".velmora/content/performance/2026-03-04-Why-systems-win.md"]);

    await click(button("Delete entry", section("calendar")));
    expect(content().calendar).toEqual([]);
    expect(content().performance).toEqual([]);
    expect(files(".velmora/content/calendar")).toEqual([]);
    expect(files(".velmora/content/performance")).toEqual([]);
  });

  it("an Add without a date adds nothing and says what is missing, until the form has it", async () => {
    await openDashboard();
    await click(button("+ Add entry"));
    const form = section("calendar-add-form");
    expect(form.querySelector("[data-testid=calendar-add-missing]")).toBeNull();
    await typeInto(field(form, "hook"), "No day yet");
    await click(button("Add"));
    expect(content().calendar).toEqual([]);
    expect(section("calendar-add-missing").textContent).toBe("Add a date to add this entry.");
    await typeInto(field(form, "date"), "2026-03-05");
    expect(form.querySelector("[data-testid=calendar-add-missing]")).toBeNull();
    await click(button("Add"));
    expect(content().calendar.map((e) => e.hook)).toEqual(["No day yet"]);
  });

  it("copies the draft when there is one, else the hook, and advances a status with a click", async () => {
    await openDashboard((v) => {
      v.put(...calendarFile("a", { date: "2026-03-05", status: "stuck", stream: "knowledge", entryType: "long-form", draft: '"Line\\\\\\n \\nEnd "' }, "Hook A"));
      v.put(...calendarFile("b", { date: "2026-03-06", status: "idea", stream: "project", entryType: "drop" }, "Hook B"));
    });
    const rows = [...section("calendar").querySelectorAll("tbody tr")];
    expect(rows.map((r) => r.querySelector(".content-badge")?.textContent)).toEqual(["LF", "DROP"]);
    await mounted!.change(() => button("Copy to clipboard", rows[0]).click());
    await mounted!.change(() => button("Copy to clipboard", rows[1]).click());
    expect(writeText.mock.calls.map((c) => c[0])).toEqual(["Line\n\nEnd", "Hook B"]);
    expect(rows[1].querySelector(".content-copied")).not.toBeNull();
    await click(button("● Stuck", rows[0]));
    expect(content().calendar[0].status).toBe("idea");
    expect(mounted!.store.getState().activeView).not.toBe("content-editor");
    await click(rows[1].querySelector(".content-row-hook") as HTMLElement);
    expect(mounted!.store.getState().activeView).toBe("content-editor");
    expect(mounted!.store.getState().activeNote?.id).toBe("b");
  });
});

describe.each([
  ["en-US", { week: "Newsletter · Substack · Mar 5, 2026", table: "Mar 5, 2026", log: "Mar 3, 2026", ahead: "Mar 5, 2026 · Substack" }],
  ["de-DE", { week: "Newsletter · Substack · 5. März 2026", table: "5. März 2026", log: "3. März 2026", ahead: "5. März 2026 · Substack" }],
])("the dashboard's days in %s", (locale, shown) => {
  inLocaleForBlock(locale);

  it("are written as its users write them: this week's rows, the calendar table, the log and the review", async () => {
    await openDashboard();
    const calendar = [calendarEntry("a", "2026-03-05", { channel: "Substack", format: "Newsletter", status: "drafting" })];
    await mounted!.change(() => mounted!.store.actions.saveContent({ calendar, performance: [performanceEntry("Piece", "2026-03-03")] }));
    expect(section("this-week").querySelector(".content-week-row .content-meta")?.textContent).toBe(shown.week);
    expect(section("calendar").querySelector("td.content-date")?.textContent).toBe(shown.table);
    expect(section("log-entry").querySelector(".content-meta")?.textContent).toBe(shown.log);
    expect(section("content-review").querySelector("[data-check=calendar] .content-hint-list .content-meta")?.textContent).toBe(shown.ahead);
    // The files keep the day as they store it.
    expect(content().calendar[0].date).toBe("2026-03-05");
  });
});

describe("the pipeline columns", () => {
  it("promotes a spark to a seed and the seed to a thesis", async () => {
    await openDashboard((v) => {
      v.put("insights/i1.md", "---\nid: i1\ntitle: Source\nstatus: linked\nlinks: []\ncreated: '2026-01-01'\nupdated: '2026-01-01'\ntype: insight\ntags: []\n---\n");
      v.put("sparks/s1.md", "---\nid: s1\ntitle: A spark\nangle: The angle\nsourceInsight: i1\ncreated: '2026-02-20'\n---\n");
    });
    const sparks = section("sparks");
    await click(button("↑ Promote", sparks));
    const promote = button("Promote to Idea Seed →", sparks);
    for (const box of sparks.querySelectorAll("input[type=checkbox]")) await click(box as HTMLElement);
    await typeInto(sparks.querySelector("input[aria-label=Audience]") as HTMLInputElement, " Makers ");
    expect(promote.disabled).toBe(true);
    await typeInto(sparks.querySelector("select") as HTMLSelectElement, "thread");
    expect(promote.disabled).toBe(false);
    await click(promote);
    expect(files("sparks")).toEqual([]);
    const [seed] = mounted!.store.getState().vault.ideas;
    expect(seed).toMatchObject({ title: "A spark", body: "The angle", context: "Makers", formatTarget: "thread", pipelineStage: "idea_seed", sourceConnections: ["i1"] });
    expect(files("ideas")).toEqual([`ideas/${seed.id}.md`]);

    const seeds = section("seeds");
    await click(button("↑ Promote", seeds));
    expect((seeds.querySelector("input[placeholder='Solo creators who...']") as HTMLInputElement).value).toBe("Makers");
    for (const box of seeds.querySelectorAll("input[type=checkbox]")) await click(box as HTMLElement);
    const thesis = button("Promote to Big Idea Thesis →", seeds);
    expect(thesis.disabled).toBe(true);
    await typeInto(seeds.querySelector("input[aria-label='Resonant pieces']") as HTMLInputElement, "Two posts");
    await click(thesis);
    const [big] = mounted!.store.getState().vault.bigIdeas;
    expect(big).toMatchObject({ title: "A spark", thesis: "The angle", whyItMatters: "Makers", audience: "Makers", status: "active" });
    expect(files("big-ideas")).toEqual([`big-ideas/${big.id}.md`]);
    expect(mounted!.vault.text(`ideas/${seed.id}.md`)).toContain("pipelineStage: big_idea_thesis");
    expect(text("theses")).toContain("A spark1 connections");
  });
});

describe("the performance log", () => {
  async function logEntry(title: string, reach: string, notes = "") {
    await click(button("+ Log entry"));
    const form = section("log-form");
    await typeInto(field(form, "title"), title);
    await typeInto(field(form, "date"), "2026-03-03");
    await typeInto(field(form, "channel"), "X");
    await typeInto(field(form, "reach"), reach);
    await typeInto(field(form, "notes"), notes);
    await click(button("Log"));
  }

  it("logs, edits, flags and deletes after confirmation", async () => {
    await openDashboard();
    mounted!.answers.push(false, true);
    await logEntry("Why Systems Beat Willpower", "3.7");
    expect(content().performance).toEqual([{ title: "Why Systems Beat Willpower", date: "2026-03-03", platform: "X", opens: 3, clicks: 0, note: "" }]);
    const log = section("performance-log");
    expect(log.textContent).toContain("X · 3 reach · 0 engagement");

    await click(button("Edit", log));
    await typeInto(field(log, "edit-reach"), "1500");
    await typeInto(field(log, "edit-engagement"), "30");
    await typeInto(field(log, "edit-note"), " Hook landed ");
    await click(button("Save", log));
    expect(content().performance[0]).toMatchObject({ opens: 1500, clicks: 30, note: "Hook landed" });

    await click(button("Flag signal as insight candidate →", log));
    const [capture] = mounted!.store.getState().vault.feed;
    expect(capture).toMatchObject({ text: "Audience signal: Why Systems Beat Willpower got 1500 opens, 30 clicks.", reaction: "Hook landed", flagged: false });
    expect(mounted!.vault.text(`feed/${capture.id}.md`)).toContain("Audience signal: Why Systems Beat Willpower got 1500 opens, 30 clicks.\n\n→ Hook landed");
    expect(button("Flagged as insight ✓", log).disabled).toBe(true);
    expect(mounted!.vault.text(".velmora/content/performance/2026-03-03-Why-Systems-Beat-Wil.md")).toContain("flaggedAsInsight: true");

    await click(button("Delete entry", log));
    expect(content().performance).toHaveLength(1);
    await click(button("Delete entry", log));
    expect(mounted!.boxes()).toEqual([
      { message: 'Delete performance log for "Why Systems Beat Willpower"?', title: "Delete", kind: "warning", buttons: "ok_cancel" },
      { message: 'Delete performance log for "Why Systems Beat Willpower"?', title: "Delete", kind: "warning", buttons: "ok_cancel" },
    ]);
    expect(content().performance).toEqual([]);
    expect(files(".velmora/content/performance")).toEqual([]);
  });

  it("keeps two pieces whose names collide in files of their own", async () => {
    await openDashboard();
    await logEntry("Why Systems Beat Willpower", "1");
    await logEntry("Why Systems Beat Will — part 2", "2");
    expect(files(".velmora/content/performance")).toEqual([
      ".velmora/content/performance/2026-03-03-Why-Systems-Beat-Wil-2.md",
      ".velmora/content/performance/2026-03-03-Why-Systems-Beat-Wil.md",
    ]);
  });
});

describe("the content banks", () => {
  it("adds and removes a frame and a story", async () => {
    await openDashboard();
    const banks = section("content-banks");
    await click(button("frames", banks));
    await click(button("+ Add", banks));
    await typeInto(field(banks, "text"), " Systems beat goals ");
    await typeInto(field(banks, "extra"), "note-1");
    await click(button("Add frame", banks));
    expect(content().banks.frames).toEqual([{ id: expect.any(String), text: "Systems beat goals", from: "", references: "note-1" }]);
    expect(banks.textContent).toContain("Ref: note-1");
    expect(files(".velmora/content/banks/frames")).toHaveLength(1);
    await click(button("Copy", banks));
    expect(writeText).toHaveBeenLastCalledWith("Systems beat goals");
    await click(button("Remove", banks));
    expect(files(".velmora/content/banks/frames")).toEqual([]);

    await click(button("stories", banks));
    await click(button("+ Add", banks));
    const editor = (banks.querySelector(".ProseMirror") as unknown as { editor: { commands: { insertContent(t: string): void } } }).editor;
    await mounted!.change(() => editor.commands.insertContent("Once upon a time."));
    await typeInto(field(banks, "extra"), ", Newsletter 12,, Thread ,");
    await click(button("Add story", banks));
    expect(content().banks.stories[0]).toMatchObject({ text: "Once upon a time.", appearedIn: ["Newsletter 12", "Thread"] });
    expect(banks.textContent).toContain("In: Newsletter 12 · Thread");
  });
});

describe("the weekly content review", () => {
  it("ticks its items into local storage and completes the week", async () => {
    await openDashboard();
    const review = section("content-review");
    expect(section("review-progress").textContent).toBe("0 / 4 · 15 min");
    const boxes = [...review.querySelectorAll("input[type=checkbox]")] as HTMLElement[];
    for (const box of boxes) await click(box);
    expect(section("review-progress").textContent).toBe("✓ Complete · 15 min");
    expect(JSON.parse(localStorage.getItem(CONTENT_REVIEW_KEY)!)).toEqual({
      weekKey: "2026-03-02",
      checks: { logged: true, flagged: true, calendar: true, pruned: true },
      lastCompletedWeek: "2026-03-02",
    });
  });

  it("lists sparks to prune, promote and spark, and its Promote opens that spark's form in view", async () => {
    await openDashboard((v) => {
      const links = "links:\n  - id: x\n    reason: r\n    direction: lateral\n  - id: y\n    reason: r\n    direction: lateral\n  - id: z\n    reason: r\n    direction: lateral\n";
      v.put("insights/rich.md", `---\nid: rich\ntitle: Rich\nstatus: linked\n${links}created: '2026-01-01'\nupdated: '2026-01-01'\ntype: insight\ntags: []\n---\n`);
      v.put("insights/free.md", "---\nid: free\ntitle: Free\nstatus: linked\nlinks: []\ncreated: '2026-01-01'\nupdated: '2026-01-01'\ntype: insight\ntags: []\n---\n");
      v.put("sparks/old.md", "---\nid: old\ntitle: Old spark\ncreated: '2026-01-01'\n---\n");
      v.put("sparks/ripe.md", "---\nid: ripe\ntitle: Ripe spark\nsourceInsight: rich\ncreated: '2026-03-01'\n---\n");
    });
    const review = section("content-review");
    expect(review.textContent).toContain("1 to prune · 1 to promote · 1 to spark");
    await click(button("↑ Promote", review));
    const card = find("[data-spark-id=ripe]");
    expect(card.textContent).toContain("→ Idea Seed — all 3 criteria");
    expect(scrolled).toContain(card);
    await click(button("+ Spark", review));
    expect(mounted!.store.getState().vault.sparks.find((s) => s.sourceInsight === "free")).toMatchObject({ title: "Free", age_weeks: 0, flag: null, created: "2026-03-04" });
    await click(button("Prune", review));
    expect(files("sparks").some((f) => f === "sparks/old.md")).toBe(false);
  });
});
