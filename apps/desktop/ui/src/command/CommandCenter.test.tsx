import { beforeEach, describe, expect, it } from "vitest";
import { fakeClockPerTest } from "../testing/fakeClock";
import type { Rendered } from "../testing/render";
import { inTimeZoneForBlock } from "../testing/timeZone";
import { button, leave, typeInto } from "../testing/userInput";
import { type MountedView, mountView } from "../testing/vaultView";
import type { VaultStore } from "../vault/store/vaultStore";
import type { MemoryVault } from "../vault/testing/memoryVault";
import { insightFile } from "../vault/testing/storeHarness";
import { CommandCenter } from "./CommandCenter";
import { inLocaleForBlock } from "../testing/locale";

// Saturday 7 March 2026, 17:00 in the zone the tests run in.
const NOW = Date.parse("2026-03-07T17:00:00.000Z");

let view: Rendered;
let store: VaultStore;
let vault: MemoryVault;
let change: MountedView["change"];

inTimeZoneForBlock("UTC");
fakeClockPerTest(NOW, "date");
beforeEach(() => localStorage.clear());

async function open(setup: (v: MemoryVault) => void = () => {}) {
  ({ view, store, vault, change } = await mountView(<CommandCenter />, setup));
}

const q = <T extends Element = HTMLElement>(selector: string) => view.container.querySelector<T>(selector);
const textOf = (selector: string) => q(selector)?.textContent ?? null;
const today = () => JSON.parse(vault.text(".velmora/today.json") ?? "null");


describe("CommandCenter", () => {
  it("an empty vault: welcome card, zero counts, every empty text, the default indicators", async () => {
    await open();
    expect(textOf(".cc-welcome h2")).toBe("Welcome to your vault");
    expect(textOf(".cc-greeting")).toBe("Good evening");
    expect(textOf(".cc-date")).toBe("Saturday, March 7");
    expect([...view.container.querySelectorAll(".cc-stage-count")].map((e) => e.textContent)).toEqual(["0", "0", "0", "0", "0"]);
    for (const empty of [
      "No time blocks planned. Add one to structure your day.",
      "No urgent or high-priority active projects.",
      "No active MOCs yet.",
      "No active learning themes.",
      "No insights yet.",
      "No open questions yet.",
    ]) {
      expect(view.container.textContent).toContain(empty);
    }
    expect(textOf(".cc-outcome-text")).toBe("Set your primary outcome for today…");
    await change(() => button("System HealthDaily Maintenance 0/38 indicators").click());
    expect([...view.container.querySelectorAll(".cc-indicator")].map((e) => e.getAttribute("data-status"))).toEqual([
      "green",
      "green",
      "amber",
      "amber",
      "green",
      "green",
      "green",
      "amber",
    ]);
  });

  it("the greeting names the user from local storage", async () => {
    localStorage.setItem("velmora-user-name", "Ada");
    await open();
    expect(textOf(".cc-greeting")).toBe("Good evening, Ada");
  });

  it("plans the day: locks the outcome, adds and ticks focus items, up to three", async () => {
    await open();
    await change(() => button("Edit").click());
    await typeInto(q<HTMLInputElement>(".cc-outcome-input")!, "Ship the draft");
    await change(() => button("Lock ↓").click());
    expect(textOf(".cc-confirm")).toContain("Lock for today?");
    await change(() => button("Yes, lock").click());
    expect(textOf(".cc-label")).toContain("LOCKED");
    expect(() => button("Edit")).toThrow();
    expect(today()).toMatchObject({ date: "2026-03-07", primaryOutcome: "Ship the draft", outcomeLocked: true });

    for (const [n, text] of [[1, "Write"], [2, "Read"], [3, "Walk"]] as const) {
      const input = q<HTMLInputElement>(`input[placeholder="Focus area ${n}…"]`)!;
      await typeInto(input, `  ${text} `);
      await change(() => button("Add focus area").click());
    }
    expect(q(`input[placeholder^="Focus area"]`)).toBeNull();
    await change(() => button("Mark achieved", ".cc-focus-item:nth-child(2)").click());
    expect(today()).toMatchObject({ top3: ["Write", "Read", "Walk"], top3Completed: [false, true, false] });
    await change(() => button("Remove Write").click());
    expect(today()).toMatchObject({ top3: ["Read", "Walk"], top3Completed: [true, false] });
    expect(q(`input[placeholder="Focus area 3…"]`)).not.toBeNull();
  });

  it("KPI targets go to local storage as typed; actuals to the day, letters counting 0", async () => {
    await open();
    const target = q<HTMLInputElement>("input[aria-label='Tasks target']")!;
    expect(target.value).toBe("3");
    await typeInto(target, "6");
    await leave(target);
    expect(JSON.parse(localStorage.getItem("velmora-kpi-targets")!)).toEqual({ tasks: "6", focusMin: "240", notesProcessed: "5", insights: "1" });
    const actual = q<HTMLInputElement>("input[aria-label='Tasks actual']")!;
    const insights = q<HTMLInputElement>("input[aria-label='Insights actual']")!;
    await typeInto(actual, "4");
    await typeInto(insights, "many");
    await leave(insights);
    expect(today().kpi).toEqual({ tasks: 4, focusMin: 0, notesProcessed: 0, insights: 0 });
    expect(insights.value).toBe("");
    expect(actual.value).toBe("4");
  });

  it("a target cleared or typed is stored as typed, so a view drawn again shows it before the field is left", async () => {
    await open();
    await typeInto(q<HTMLInputElement>("input[aria-label='Tasks target']")!, "");
    expect(JSON.parse(localStorage.getItem("velmora-kpi-targets")!)).toMatchObject({ tasks: "" });
    view.unmount();
    await open();
    expect(q<HTMLInputElement>("input[aria-label='Tasks target']")!.value).toBe("");
  });

  it("an actual being typed in keeps its text while the store writes the day's figures; the other fields follow them", async () => {
    await open();
    await change(() => store.actions.updateTodayKpi({ tasks: 4, focusMin: 0, notesProcessed: 0, insights: 0 }));
    const tasks = q<HTMLInputElement>("input[aria-label='Tasks actual']")!;
    expect(tasks.value).toBe("4");
    await typeInto(tasks, "");
    // A deep block ticked elsewhere (or a reload) writes the day's figures while the user is in the field.
    await change(() => store.actions.updateTodayKpi({ tasks: 4, focusMin: 90, notesProcessed: 0, insights: 0 }));
    expect([tasks.value, q<HTMLInputElement>("input[aria-label='Focus min actual']")!.value]).toEqual(["", "90"]);
    await leave(tasks);
    expect(today().kpi).toEqual({ tasks: 0, focusMin: 90, notesProcessed: 0, insights: 0 });
    expect(tasks.value).toBe("");
  });

  it("a deep block planned with the time pickers adds its minutes when ticked and takes them back when unticked", async () => {
    await open();
    await change(() => button("+ Add").click());
    await change(() => button("start time").click());
    await change(() => button("09").click());
    await change(() => button(":00").click());
    await change(() => button("end time").click());
    await change(() => button("10").click());
    await change(() => button(":30").click());
    await typeInto(q<HTMLInputElement>("input[aria-label='Block label']")!, "Draft chapter");
    await change(() => button("Add", ".cc-block-form").click());
    expect(today().timeBlocks).toEqual([{ time: "09:00–10:30", label: "Draft chapter", type: "deep", done: false }]);
    await change(() => q<HTMLButtonElement>(".cc-block-main")!.click());
    expect(today().timeBlocks[0].done).toBe(true);
    expect(today().kpi.focusMin).toBe(90);
    expect(q<HTMLInputElement>("input[aria-label='Focus min actual']")!.value).toBe("90");
    await change(() => q<HTMLButtonElement>(".cc-block-main")!.click());
    expect(today().kpi.focusMin).toBe(0);
  });

  it("the time picker keeps its panel open for the hour and closes on the minute or a press outside", async () => {
    await open();
    await change(() => button("+ Add").click());
    await change(() => button("start time").click());
    await change(() => button(":45").click());
    expect(button("start time").textContent).toBe("09:45");
    expect(q(".cc-time-panel")).toBeNull();
    await change(() => button("start time").click());
    await change(() => button("14").click());
    expect(button("start time").textContent).toBe("14:45");
    expect(q(".cc-time-panel")).not.toBeNull();
    await change(() => document.body.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    expect(q(".cc-time-panel")).toBeNull();
  });

  it("the check-in logs to the day and the feed, then rests until something changes", async () => {
    await open();
    expect(q(".cc-badge--now")).not.toBeNull();
    await change(() => button("End-of-Day Check-In~5 minNOW").click());
    await change(() => button("Miss").click());
    await typeInto(q<HTMLTextAreaElement>("textarea[name=moved]")!, "x");
    await typeInto(q<HTMLTextAreaElement>("textarea[name=learned]")!, "y");
    expect(textOf(".cc-eod-note")).toBe("EOD entry will be saved to Feed.");
    await change(() => button("Log Check-In").click());
    expect(today()).toMatchObject({ outcomeMet: "miss", eod: { moved: "x", learned: "y", improve: "" } });
    expect(store.getState().vault.feed.map((f) => [f.text, f.reaction])).toEqual([["EOD · MISS · x", "y"]]);
    const logged = button("✓ Logged");
    expect(logged.disabled).toBe(true);
    expect(q(".cc-badge--now")).toBeNull();
    expect(q(".cc-eod-note")).toBeNull();
    await change(() => button("Hit").click());
    expect(button("Log Check-In").disabled).toBe(false);
  });

  it("Execute opens the first active project, and does nothing without one", async () => {
    await open();
    await change(() => button("Execute0").click());
    expect(store.getState().activeView).toBe("command");
    await change(() => {
      store.actions.handleNewProject({ title: "Alpha", proof: "", deadline: "", area: "" } as never);
      store.actions.handleNewProject({ title: "Beta", proof: "", deadline: "", area: "" } as never);
      store.actions.navigate("command");
    });
    await change(() => button("Execute2").click());
    expect(store.getState().activeView).toBe("project");
    expect(store.getState().activeNote?.title).toBe("Alpha");
  });

  it("lists: learning themes, incubator and open questions write their files", async () => {
    await open((v) => v.put("insights/i.md", insightFile("i", "Seen")));
    await typeInto(q<HTMLInputElement>("input[placeholder='Add learning theme…']")!, "Rust");
    await change(() => button("Add learning theme").click());
    await typeInto(q<HTMLInputElement>("input[placeholder='Add idea to incubate…']")!, "Podcast");
    await change(() => button("Add idea to incubate").click());
    await typeInto(q<HTMLInputElement>("input[placeholder='Add open question…']")!, "Why?");
    await change(() => button("Add open question").click());
    expect(JSON.parse(vault.text(".velmora/themes.json")!)).toMatchObject([{ topic: "Rust", since: "2026-03-07" }]);
    expect(JSON.parse(vault.text(".velmora/incubator.json")!)).toMatchObject([{ text: "Podcast", lastTouched: "2026-03-07" }]);
    expect(JSON.parse(vault.text(".velmora/questions.json")!)).toEqual(["Why?"]);
    await change(() => button("Remove Why?").click());
    expect(JSON.parse(vault.text(".velmora/questions.json")!)).toEqual([]);
    expect(q(".cc-welcome")).toBeNull();
  });
  it("calls a note without a title by its file's name, as every view does", async () => {
    await open((v) => {
      v.put("mocs/Reading.md", "---\nstatus: active\ncontributingNotes: []\n---\n\nMade by hand\n");
      v.put("insights/Meeting notes.md", "---\nid: m-17\ntitle: ''\nstatus: raw\nlinks: []\ncreated: '2026-03-06'\n---\n\nText\n");
    });
    const rows = [...view.container.querySelectorAll(".cc-row-text")].map((e) => e.textContent);
    expect(rows).toContain("Reading");
    expect(rows).toContain("Meeting notes");
    expect(rows).not.toContain("");
  });
});

describe.each([
  ["en-US", { date: "Saturday, March 7", nudge: "Hook is still drafting — scheduled for Mar 8, 2026." }],
  ["de-DE", { date: "Samstag, 7. März", nudge: "Hook is still drafting — scheduled for 8. März 2026." }],
])("the command center's days in %s", (locale, shown) => {
  inLocaleForBlock(locale);

  it("are written as its users write them: the date line and a draft's nudge", async () => {
    await open((v) => v.put(".velmora/content/calendar/d.md", "---\nid: d\ndate: '2026-03-08'\nstatus: drafting\nlinkedNotes: []\n---\n\nHook\n"));
    expect(textOf(".cc-date")).toBe(shown.date);
    expect(textOf("[data-nudge='draft:d']")).toContain(shown.nudge);
  });
});
