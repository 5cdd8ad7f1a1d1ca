// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { MemoryVault } from "../testing/memoryVault";
import { readVault } from "./readVault";
import { seedFiles, seedVault } from "./seedVault";

const NOW = Date.parse("2025-03-14T09:30:00.000Z");

describe("readVault", () => {
  it("takes defaults for missing files and the meta lists for missing list files", async () => {
    const vault = new MemoryVault();
    vault.put(".velmora/meta.json", JSON.stringify({ learningThemes: [{ id: "t" }], ideaIncubator: [{ id: "i" }], openQuestions: ["q"], moc_candidates: [{ id: "m" }] }));
    vault.put(".velmora/themes.json", "[]");
    vault.put(".velmora/questions.json", "{ broken");
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const { vault: v, workspace, settings } = await readVault(vault, "/vault", NOW);
    vi.restoreAllMocks();
    expect(v.learningThemes).toEqual([]);
    expect(v.ideaIncubator).toEqual([{ id: "i" }]);
    expect(v.openQuestions).toEqual(["q"]);
    expect(v.moc_candidates).toEqual([{ id: "m" }]);
    expect(workspace).toEqual({ activeView: "command", activeNoteId: null, sidebarOpen: true });
    expect(settings).toEqual({ theme: "light" });
    expect(v.weeklyReview.available).toBe(false);
    expect(v.today.primaryOutcome).toBe("");
  });

  it("loads the starter vault whole", async () => {
    const vault = new MemoryVault();
    await seedVault(vault, "/vault", NOW);
    const { vault: v } = await readVault(vault, "/vault", NOW);
    expect(v.feed.map((f) => [f.id, f.flagged, f.age])).toEqual([
      ["seed-001", false, 0],
      ["seed-002", false, 0],
      ["seed-003", true, 0],
    ]);
    expect(v.feed[0].text.startsWith("✦ The best ideas come from connecting things that don't obviously belong together")).toBe(true);
    expect(v.insights.map((i) => i.id)).toEqual(["seed-insight-001", "seed-insight-002"]);
    expect(v.insights[0].possibleUse).not.toBe("");
    expect(v.connections[0].sources).toEqual(["seed-insight-001", "seed-insight-002"]);
    expect(v.ideas[0].body).not.toBe("");
    expect(v.ideas[0].context).not.toBe("");
    expect(v.reference[0].content).toContain("## Five-Stage Pipeline");
    expect(v.projects[0].sprint.tasks.map((t) => t.id)).toEqual(["st-1", "st-2", "st-3", "st-4", "st-5"]);
    expect(v.projects[0].startDate).toBe("2025-03-14");
    expect(v.areas[0].activeProjects).toEqual(["seed-project-001"]);
    expect(v.today.date).toBe("2025-03-14");
    expect(v.today.top3Completed).toEqual([false, false, false]);
    expect(v.content.northStar.themes.map((t) => t.label)).toEqual(["Building in public", "Knowledge systems", "Focused execution"]);
    expect(v.content.calendar[0]).toMatchObject({ id: "seed-cal-001", hook: "How I built a knowledge habit that actually compounds — 3 things I changed" });
  });

  it("writes the starter files with their time stamps", () => {
    const files = new Map(seedFiles(NOW));
    expect(files.get("feed/seed-001.md")!.startsWith("---\nid: seed-001\nflagged: false\nage: 0\ncreated: '2025-03-14T09:30:00.000Z'\n---\n\n✦ ")).toBe(true);
    expect(files.get(".velmora/content/north-star.md")).toBe(
      "---\naudience: Knowledge workers who think in writing and ship in sprints\npromise: Capture every good idea, process it into knowledge, ship it as output\n" +
        "themes:\n  - label: Building in public\n  - label: Knowledge systems\n  - label: Focused execution\n---\n\n",
    );
  });

  it("stops at the first failed write", async () => {
    const vault = new MemoryVault();
    vault.failWrites.add("/vault/feed/seed-002.md");
    await expect(seedVault(vault, "/vault", NOW)).rejects.toContain("Permission denied");
    expect(vault.list("feed")).toEqual(["feed/seed-001.md"]);
  });
});
