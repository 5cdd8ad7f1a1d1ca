// @vitest-environment node
import { describe, expect, it } from "vitest";
import { fakeClockPerTest } from "../../../testing/fakeClock";
import { MemoryVault } from "../../testing/memoryVault";
import { flush, openStore } from "../../testing/storeHarness";
import { PROJECT_LIMIT } from "../storeTypes";

const T0 = Date.parse("2025-03-14T10:00:00.000Z");

fakeClockPerTest(T0);

function withProjects(active: number, paused: number) {
  const vault = new MemoryVault();
  for (let i = 0; i < active + paused; i++) {
    vault.put(`projects/p${i}.md`, `---\nid: p${i}\nstatus: ${i < active ? "active" : "paused"}\nhealth: green\nstartDate: '2025-03-14'\n---\n`);
  }
  return vault;
}

describe("projects", () => {
  it("creates a project with the seven-active limit counting only active ones, and opens it", async () => {
    const { store, vault: v } = await openStore(withProjects(5, 2));
    store.actions.handleNewProject({ title: "  ", proof: "x".repeat(59) + " " + "y".repeat(40), deadline: "", area: "Uncategorized" });
    await flush();
    const created = store.getState().vault.projects[7];
    expect(created.title).toBe("x".repeat(59));
    expect(store.getState()).toMatchObject({ activeView: "project", activeNote: { id: "id-1" } });
    expect(v.text("projects/id-1.md")).toBe(
      `---\nid: id-1\ntitle: ${"x".repeat(59)}\nstatus: active\npurpose: ''\nproof: >-\n  ${"x".repeat(59)}\n  ${"y".repeat(40)}\n` +
        "priority: medium\nstartDate: '2025-03-14'\nsprint:\n  title: Sprint W1\n  outcome: ''\n  progress: 0\n  tasks: []\n  drops: []\n" +
        "  reviewDone: false\n  weeklyPlan: ''\n  startDate: '2025-03-14'\n  endDate: '2025-03-21'\n  status: active\nnextActions: []\n" +
        "deadline: ''\nhealth: green\narea: Uncategorized\nknowledge: []\nresearchLog: []\nideasLog: []\nbuildLog: []\n---\n\n",
    );
    store.stop();
  });

  it("refuses an eighth active project without writing or moving", async () => {
    const { store, vault: v } = await openStore(withProjects(7, 2));
    v.log.length = 0;
    store.actions.handleNewProject({ title: "T", proof: "p", deadline: "", area: "" });
    await flush();
    expect(store.getState()).toMatchObject({ writeError: PROJECT_LIMIT, activeView: "command" });
    expect(v.log.filter((l) => l.startsWith("write projects"))).toEqual([]);
    store.stop();
  });

  it("saves a project in place; one not in memory is written but not added", async () => {
    const { store, vault: v } = await openStore(withProjects(1, 0));
    store.actions.saveProject({ ...store.getState().vault.projects[0], title: "Renamed" });
    store.actions.saveProject({ id: "elsewhere", title: "X" } as never);
    await flush();
    expect(store.getState().vault.projects.map((p) => p.title)).toEqual(["Renamed"]);
    expect(v.has("projects/elsewhere.md")).toBe(true);
    store.stop();
  });
});

describe("areas", () => {
  it("refuses an eighth area whatever the statuses; saving stamps lastReviewed and appends new ones", async () => {
    const vault = new MemoryVault();
    for (let i = 0; i < 6; i++) vault.put(`areas/a${i}.md`, `---\nid: a${i}\nname: A\nstatus: ${i === 0 ? "red" : "green"}\nlastReviewed: '2025-01-01'\n---\n`);
    const { store, vault: v } = await openStore(vault);
    store.actions.handleNewArea("  Health ");
    expect(store.getState()).toMatchObject({ activeView: "area", activeNote: { name: "Health", status: "green", lastReviewed: "2025-03-14" } });
    store.actions.handleNewArea("Too many");
    expect(store.getState().writeError).toBe("Area limit reached — 7 max. Archive an area first.");
    store.actions.saveArea({ ...store.getState().vault.areas[0], purpose: "P" });
    store.actions.saveArea({ id: "new", name: "N" } as never);
    await flush();
    const areas = store.getState().vault.areas;
    expect(areas[0].lastReviewed).toBe("2025-03-14");
    expect(areas.map((a) => a.id).slice(-1)).toEqual(["new"]);
    expect(v.text("areas/a0.md")).toContain("P\n");
    store.stop();
  });
});
