import { beforeEach, describe, expect, it, vi } from "vitest";
import { area, project } from "../shell/testing";
import { fakeClockPerTest } from "../testing/fakeClock";
import { button, editorOf, keyDown, leave, richFields, typeInto } from "../testing/userInput";
import { type MountedView, mountView, putItems } from "../testing/vaultView";
import { parseProject } from "../vault/formats";
import type { Project } from "../vault/formats/types";
import { ProjectDashboard } from "./ProjectDashboard";
import { inLocaleForBlock } from "../testing/locale";

let mounted: MountedView | null = null;
fakeClockPerTest(Date.parse("2025-03-13T10:00:00Z"), "date");
beforeEach(() => localStorage.clear());

const base = (id: string, fields: Partial<Project> = {}) =>
  project(id, "active", { title: `Project ${id}`, startDate: "2025-03-03", deadline: "2025-04-20", ...fields });

async function openProject(projects: Project[], areas = [area("seed-area-001", { name: "Learning", activeProjects: [] })]) {
  mounted = await mountView(<ProjectDashboard onSprintReview={() => {}} />, (v) => putItems(v, { projects, areas }));
  await mounted.open("project", projects[0]);
  return mounted;
}

const page = () => mounted!.view.container;
const q = <T extends Element = HTMLElement>(css: string) => page().querySelector(css) as T | null;
const byPlaceholder = (text: string) => q<HTMLInputElement>(`[placeholder="${text}"]`);
const stored = (id: string) => parseProject(mounted!.vault.text(`projects/${id}.md`)!);
const selectedTab = () => q("[role=tab][aria-selected=true]")?.textContent;
const click = (label: string) => mounted!.change(() => button(label, page()).click());

describe("ProjectDashboard", () => {
  it("opens each project on the tab chosen last for it", async () => {
    localStorage.setItem("velmora-project-tab-A", "outputs");
    localStorage.setItem("velmora-project-tab-C", "somewhere");
    await openProject([base("A"), base("B"), base("C")]);
    expect(selectedTab()).toBe("Outputs");
    await mounted!.open("project", { id: "B" });
    expect(selectedTab()).toBe("Direction");
    await click("Execution");
    expect(localStorage.getItem("velmora-project-tab-B")).toBe("execution");
    await mounted!.open("project", { id: "C" });
    expect(selectedTab()).toBe("Direction");
  });

  it("shows the header and the name of an area held by id", async () => {
    await openProject([base("A", { area: "seed-area-001", priority: "urgent", health: "amber" })]);
    expect(q(".pj-kicker")!.textContent).toBe("ProjectUrgent priority·ACTIVE");
    expect(q(".pj-dates")!.textContent).toBe("Learning · Mar 3, 2025 → Apr 20, 2025");
    expect(page().textContent).toContain("Area: Learning");
    expect(stored("A").area).toBe("seed-area-001");
  });

  it("extends the deadline up to the cap, pauses and resumes with the shift capped", async () => {
    await openProject([base("A")]);
    const extend = button("Extend", page());
    expect(extend.title).toBe("Extend up to Apr 28, 2025 (8 weeks from start)");
    await mounted!.change(() => extend.click());
    const field = q<HTMLInputElement>("input[aria-label='New deadline']")!;
    expect([field.min, field.max]).toEqual(["2025-04-20", "2025-04-28"]);
    await typeInto(field, "2025-04-29");
    expect(stored("A").deadline).toBe("2025-04-20");
    await typeInto(field, "2025-04-22");
    expect(stored("A").deadline).toBe("2025-04-22");

    await click("On Hold");
    expect(stored("A")).toMatchObject({ status: "paused", pausedAt: "2025-03-13" });
    vi.setSystemTime(Date.parse("2025-03-23T10:00:00Z"));
    await mounted!.change(() => mounted!.store.actions.saveProject({ ...stored("A") }));
    expect(q("[data-testid=paused-banner]")!.textContent).toContain("Paused 10d — deadline will adjust to Apr 28, 2025 (capped at 8-week max)");
    await click("Active");
    const resumed = stored("A");
    expect([resumed.status, resumed.deadline, resumed.totalPausedDays, "pausedAt" in resumed]).toEqual(["active", "2025-04-28", 10, false]);
    expect(q("[data-testid=deadline-line]")!.textContent).toBe("Deadline: Apr 28, 2025max");
  });

  it("keeps typed text through a reload of the same project and saves it when the field is left", async () => {
    await openProject([base("A", { purpose: "old" })]);
    const purpose = () => page().querySelectorAll("textarea")[0] as HTMLTextAreaElement;
    await typeInto(purpose(), "Because it matters");
    // A reload (here a save from elsewhere) while the user types leaves the buffer alone.
    await mounted!.change(() => mounted!.store.actions.saveProject({ ...mounted!.store.getState().vault.projects[0], priority: "high" }));
    expect(purpose().value).toBe("Because it matters");
    await leave(purpose());
    expect(stored("A")).toMatchObject({ purpose: "Because it matters", priority: "high" });
  });

  it("keeps ten next actions and five sprint tasks; a tick counts in today's tasks", async () => {
    await openProject([base("A")]);
    await click("Execution");
    const add = async (placeholder: string, text: string) => {
      await typeInto(byPlaceholder(placeholder), text);
      await mounted!.change(() => keyDown(byPlaceholder(placeholder)!, "Enter"));
    };
    for (let i = 1; i <= 11; i++) await add("Write, design, send, review…", `Action ${i}`);
    expect(stored("A").nextActions).toEqual(Array.from({ length: 10 }, (_, i) => `Action ${i + 1}`));
    expect(page().textContent).toContain("Next Actions 10/10");

    for (let i = 1; i <= 5; i++) await add("Add sprint task…", ` Task ${i} `);
    expect(stored("A").sprint.tasks.map((t) => t.text)).toEqual(["Task 1", "Task 2", "Task 3", "Task 4", "Task 5"]);
    const full = byPlaceholder("Limit reached (5 max)")!;
    expect(full.disabled).toBe(true);

    const boxes = () => page().querySelectorAll<HTMLInputElement>("[data-testid=current-sprint] input[type=checkbox]");
    await mounted!.change(() => boxes()[0].click());
    expect(stored("A").sprint.progress).toBe(20);
    expect(mounted!.store.getState().vault.today.kpi.tasks).toBe(1);
    expect(q("[data-testid=sprint-progress]")!.textContent).toBe("1/5 tasks · 20%");
    await mounted!.change(() => boxes()[0].click());
    await mounted!.change(() => boxes()[0].click());
    await mounted!.change(() => boxes()[0].click());
    expect(mounted!.store.getState().vault.today.kpi.tasks).toBe(0);
    expect(JSON.parse(mounted!.vault.text(".velmora/today.json")!).kpi.tasks).toBe(0);
  });

  it("saves today's log text on leaving it, lists five older entries and offers the rest", async () => {
    const researchLog = ["2025-03-12", "2025-03-11", "2025-03-10", "2025-03-09", "2025-03-08", "2025-03-07", "2025-03-06"].map((date) => ({ date, body: `on ${date}` }));
    await openProject([base("A", { researchLog, ideasLog: [{ date: "2025-03-01", body: "first idea" }] })]);
    await click("Support & Review");
    const research = q("[data-testid=researchLog]")!;
    expect([...research.querySelectorAll(".pj-log-toggle")]).toHaveLength(5);
    expect(button("Show 2 older entries", research)).toBeTruthy();

    const editor = (root: Element, n = 0) => editorOf(richFields(root)[n]);
    await mounted!.change(() => editor(research).commands.insertContent("Found a pattern"));
    await leave(editor(research).view.dom);
    expect(stored("A").researchLog[0]).toEqual({ date: "2025-03-13", body: "Found a pattern" });

    // An older ideas entry keeps what is typed through a reload until it is left.
    const ideas = q("[data-testid=ideasLog]")!;
    await mounted!.change(() => (ideas.querySelector(".pj-log-toggle") as HTMLButtonElement).click());
    await mounted!.change(() => editor(ideas, 1).commands.insertContent(" and a second"));
    await mounted!.change(() => mounted!.store.actions.saveProject({ ...mounted!.store.getState().vault.projects[0], priority: "low" }));
    expect(editor(ideas, 1).getText()).toContain("and a second");
    await leave(editor(ideas, 1).view.dom);
    expect(stored("A").ideasLog[0].body).toContain("and a second");
    expect(stored("A").priority).toBe("low");
  });

  it("links a folder from the picker and opens it with the system; a cancelled picker adds nothing", async () => {
    await openProject([base("A")]);
    await click("Support & Review");
    const opened: string[] = [];
    const answers: (string | null)[] = ["/home/me/Drafts", null];
    mounted!.host.handle("pick_folder", () => answers.shift() ?? null).handle("open_path", ({ path }) => {
      opened.push(path);
      return null;
    });
    await click("Attach folder");
    await click("Attach folder");
    expect(stored("A").knowledge).toEqual([{ type: "localPath", id: expect.any(String), label: "Drafts", path: "/home/me/Drafts", pathType: "folder" }]);
    const open = button("Open Drafts", page());
    expect(open.title).toBe("/home/me/Drafts");
    await mounted!.change(() => open.click());
    expect(opened).toEqual(["/home/me/Drafts"]);
  });

  it("never asks the system to open a relative path from a file", async () => {
    await openProject([base("A", { knowledge: [{ type: "localPath", id: "l", label: "notes", path: "notes/a.txt", pathType: "file" }] })]);
    await click("Support & Review");
    expect(button("Open notes", page()).disabled).toBe(true);
  });

  it("marks a build-log entry ready and moves its calendar entry with it", async () => {
    await openProject([base("A")]);
    await click("Outputs");
    await click("+ Add entry");
    expect(q("[data-testid=entry-form] .pj-chip--on")!.textContent).toBe("Storyline");
    await typeInto(byPlaceholder("Entry title…"), "Week one");
    await click("Save");
    expect(stored("A").buildLog).toEqual([expect.objectContaining({ date: "2025-03-13", title: "Week one", structure: "storyline", ready: false })]);

    await mounted!.change(() => (q(".pj-output-main") as HTMLButtonElement).click());
    await click("→ Add to Calendar");
    await typeInto(byPlaceholder("Channel (e.g. Newsletter)"), "Newsletter");
    await click("Add");
    const calendar = () => mounted!.store.getState().vault.content.calendar;
    expect(calendar()).toEqual([
      expect.objectContaining({ date: "2025-03-13", channel: "Newsletter", format: "Build Log", hook: "Week one", status: "idea", entryType: "build-log", linkedProjectId: "A" }),
    ]);
    await click("draft");
    expect(calendar()[0].status).toBe("ready");
    await click("✓ ready");
    expect(calendar()[0].status).toBe("drafting");
  });
});

describe.each([
  ["en-US", { log: "▶ Wed, Mar 12", buildLog: "Mar 11, 2025", sprint: "Mar 10, 2025 → Mar 16, 2025" }],
  ["de-DE", { log: "▶ Mi., 12. März", buildLog: "11. März 2025", sprint: "10. März 2025 → 16. März 2025" }],
])("a project's days in %s", (locale, shown) => {
  inLocaleForBlock(locale);

  it("are written as its users write them: the sprint, the dated logs and the build log's rows", async () => {
    const sprint = { title: "W2", outcome: "", progress: 0, tasks: [], drops: [], reviewDone: false, startDate: "2025-03-10", endDate: "2025-03-16", status: "active" };
    await openProject([
      base("A", { sprint, researchLog: [{ date: "2025-03-12", body: "found" }], buildLog: [{ date: "2025-03-11", title: "Week one", structure: "storyline", ready: false }] }),
    ]);
    await click("Execution");
    expect(q("[data-testid=sprint-dates]")!.textContent).toBe(shown.sprint);
    await click("Support & Review");
    expect(q("[data-testid=researchLog] .pj-log-toggle")!.textContent).toBe(shown.log);
    await click("Outputs");
    expect(q("[data-testid=build-log-entry] .pj-output-date")!.textContent).toBe(shown.buildLog);
    expect(stored("A").buildLog[0].date).toBe("2025-03-11");
  });
});
