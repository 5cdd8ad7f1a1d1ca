// @vitest-environment node
import { describe, expect, it } from "vitest";
import { parseFrontmatter } from "../formats/frontmatter";
import { parseArea } from "../formats/kinds/area";
import { parseConnection } from "../formats/kinds/connection";
import { parseFeed } from "../formats/kinds/feed";
import { parseIdea } from "../formats/kinds/idea";
import { parseInsight } from "../formats/kinds/insight";
import { parseProject } from "../formats/kinds/project";
import { parseReference } from "../formats/kinds/reference";
import { MemoryVault } from "../testing/memoryVault";
import { readContent } from "./contentFiles";
import { seedVault } from "./seedVault";
import { STARTER_NOTES_RECORD } from "./stateFiles";

const NOW = Date.parse("2025-03-14T09:30:00.000Z");
const STAMP = "2025-03-14T09:30:00.000Z";
const TODAY = "2025-03-14";

// The starter files in the order they are written.
const STARTER_PATHS = [
  "feed/seed-001.md",
  "feed/seed-002.md",
  "feed/seed-003.md",
  "insights/seed-insight-001.md",
  "insights/seed-insight-002.md",
  "connections/seed-connection-001.md",
  "ideas/seed-idea-001.md",
  "reference/seed-ref-001.md",
  "projects/seed-project-001.md",
  "areas/seed-area-001.md",
  ".velmora/today.json",
  ".velmora/content/north-star.md",
  ".velmora/content/calendar/seed-cal-001.md",
];

const nonBlank = expect.stringMatching(/\S/);

/** What the starter content must hold, file by file, read back the way the vault reads it. */
async function expectStarterContent(vault: MemoryVault): Promise<void> {
  const text = (path: string) => {
    const found = vault.text(path);
    expect(found, path).toBeDefined();
    return found!;
  };
  const feed = (n: number) => ({ data: parseFrontmatter(text(`feed/seed-00${n}.md`)).data, item: parseFeed(text(`feed/seed-00${n}.md`), NOW) });
  for (const [n, flagged] of [[1, false], [2, false], [3, true]] as const) {
    expect(feed(n).data, `seed-00${n}`).toEqual({ id: `seed-00${n}`, flagged, age: 0, created: STAMP });
    expect(feed(n).item.reaction, `seed-00${n}`).toEqual(nonBlank);
  }
  expect(feed(1).item.text.startsWith("✦ The best ideas come from connecting things that don't obviously belong together")).toBe(true);
  expect(feed(2).item.text).toBe("? What's the one constraint that, if removed, would 10x my output?");
  expect(feed(3).item.text.startsWith('" ')).toBe(true);

  const link = (reason: string) => [{ id: "seed-connection-001", reason, direction: "downstream" }];
  expect(parseInsight(text("insights/seed-insight-001.md"))).toMatchObject({
    id: "seed-insight-001",
    title: "Small consistent inputs compound into large outputs",
    status: "linked",
    links: link("Foundation for the Capture → Processing connection"),
    tags: ["productivity", "systems"],
    created: STAMP,
    updated: STAMP,
    preview: nonBlank,
    possibleUse: nonBlank,
  });
  expect(parseInsight(text("insights/seed-insight-002.md"))).toMatchObject({
    id: "seed-insight-002",
    title: "Processing is where knowledge is actually created",
    status: "linked",
    links: link("The other half of the Capture → Processing loop"),
    tags: ["learning", "knowledge-management"],
    created: STAMP,
    updated: STAMP,
    preview: nonBlank,
    possibleUse: nonBlank,
  });
  expect(parseConnection(text("connections/seed-connection-001.md"))).toMatchObject({
    id: "seed-connection-001",
    title: "Capture + Processing = Compounding Knowledge",
    sources: ["seed-insight-001", "seed-insight-002"],
    bridge: nonBlank,
    tags: ["learning", "systems"],
    created: STAMP,
    updated: STAMP,
    body: nonBlank,
  });
  expect(parseIdea(text("ideas/seed-idea-001.md"))).toMatchObject({
    id: "seed-idea-001",
    title: "Weekly knowledge digest for yourself",
    type: "idea",
    pipelineStage: "idea_seed",
    formatTarget: "none",
    sourceConnections: ["seed-connection-001"],
    possibleOutputs: [],
    status: "raw",
    tags: ["learning", "habits"],
    created: STAMP,
    body: nonBlank,
    context: nonBlank,
  });
  const reference = parseReference(text("reference/seed-ref-001.md"));
  expect(reference).toMatchObject({ id: "seed-ref-001", title: "The Velmora Workflow — Quick Reference", category: "framework", tags: ["guide", "workflow"] });
  for (const heading of ["## Five-Stage Pipeline", "## Daily Habit", "## Key Concepts"]) expect(reference.content).toContain(heading);
  for (const stage of ["Capture", "Reflect", "Synthesize", "Execute", "Output"]) expect(reference.content).toContain(`| ${stage} |`);

  const project = parseProject(text("projects/seed-project-001.md"));
  expect(project).toMatchObject({
    id: "seed-project-001",
    title: "Get started with Velmora",
    status: "active",
    purpose: "Build a daily thinking and execution habit using Velmora",
    proof: "Completed first sprint, processed 5+ Capture items into Insight Notes",
    priority: "high",
    startDate: TODAY,
    deadline: "",
    health: "green",
    area: "seed-area-001",
    knowledge: [],
    buildLog: [],
    completedSprints: [],
    nextActions: ["Add your first Capture item", "Check Command Center each morning", "Process at least one flagged Capture item into an Insight Note"],
    researchNotes: nonBlank,
    ideasInputs: nonBlank,
  });
  expect(project.sprint).toMatchObject({
    title: "Week 1 — Learn the workflow",
    outcome: "Go through the full Capture → Reflect → Execute loop at least once",
    progress: 0,
    drops: [],
    reviewDone: false,
    startDate: TODAY,
    endDate: TODAY,
    status: "active",
  });
  expect(project.sprint.tasks).toEqual(
    [
      "Add 5 items to Capture this week",
      "Flag and process 1 Capture item into an Insight Note",
      "Create a Connection between two Insight Notes",
      "Set a Primary Outcome in Command Center on 3 different days",
      "Complete the Weekly Review at the end of the week",
    ].map((task, i) => ({ id: `st-${i + 1}`, text: task, done: false })),
  );

  const area = parseArea(text("areas/seed-area-001.md"));
  expect(area).toMatchObject({ id: "seed-area-001", name: "Personal Knowledge Practice", status: "green", activeProjects: ["seed-project-001"], lastReviewed: TODAY });
  expect(area.purpose.split(/\n\s*\n/).filter((p) => p.trim())).toHaveLength(2);

  expect(JSON.parse(text(".velmora/today.json"))).toEqual({
    date: TODAY,
    primaryOutcome: "Complete the first sprint task — add 5 items to Capture",
    outcomeLocked: false,
    top3: ["Add your first item to Capture", "Open your sample Project and review the sprint", "Read the Quick Reference in Reference view"],
    top3Completed: [false, false, false],
    kpi: { tasks: 0, focusMin: 0, notesProcessed: 0, insights: 0 },
    timeBlocks: [],
    eod: { moved: "", learned: "", improve: "" },
  });
  const content = await readContent(vault, "/vault");
  expect(content.northStar).toMatchObject({
    audience: "Knowledge workers who think in writing and ship in sprints",
    promise: "Capture every good idea, process it into knowledge, ship it as output",
    themes: [{ label: "Building in public" }, { label: "Knowledge systems" }, { label: "Focused execution" }],
  });
  expect(content.calendar).toEqual([
    expect.objectContaining({
      id: "seed-cal-001",
      date: TODAY,
      channel: "Newsletter",
      format: "Long-form",
      status: "idea",
      linkedNotes: ["seed-insight-001"],
      stream: "knowledge",
      entryType: "long-form",
      hook: "How I built a knowledge habit that actually compounds — 3 things I changed",
    }),
  ]);
}

// What the host's vault creation leaves in a fresh folder before seeding.
const CREATED_TODAY =
  '{\n  "date": "",\n  "kpi": {\n    "focusMin": 0,\n    "insights": 0,\n    "notesProcessed": 0,\n    "tasks": 0\n  },\n' +
  '  "primaryOutcome": "",\n  "timeBlocks": [],\n  "top3": []\n}';
const CREATED_NORTH_STAR = "---\naudience: \npromise: \nthemes: []\n---\n";

describe("seedVault over what is already there", () => {
  it.each([
    ["an empty folder", {}],
    ["a freshly created vault", { ".velmora/today.json": CREATED_TODAY, ".velmora/content/north-star.md": CREATED_NORTH_STAR }],
  ])("%s gets every starter file, in order, with the starter content", async (_, existing: Record<string, string>) => {
    const vault = new MemoryVault();
    for (const [path, text] of Object.entries(existing)) vault.put(path, text);
    await seedVault(vault, "/vault", NOW);
    expect(vault.log.map((l) => l.replace("write ", ""))).toEqual([...STARTER_PATHS, STARTER_NOTES_RECORD]);
    await expectStarterContent(vault);
  });

  it("keeps files the folder already holds and writes the others", async () => {
    const mine = {
      "feed/seed-001.md": "---\nid: seed-001\n---\n\nmy capture\n",
      "insights/seed-insight-001.md": "my insight",
      ".velmora/today.json": '{"date":"2025-03-13","top3":["mine"]}',
      ".velmora/content/north-star.md": "---\naudience: readers\npromise: \nthemes: []\n---\n",
      ".velmora/content/calendar/seed-cal-001.md": "my entry",
    };
    const vault = new MemoryVault();
    for (const [path, text] of Object.entries(mine)) vault.put(path, text);
    await seedVault(vault, "/vault", NOW);
    for (const [path, text] of Object.entries(mine)) expect(vault.text(path), path).toBe(text);
    const written = vault.log.map((l) => l.replace("write ", ""));
    expect(written).toEqual([...STARTER_PATHS.filter((p) => !(p in mine)), STARTER_NOTES_RECORD]);
  });
});

describe("the record of the starter notes", () => {
  const record = (vault: MemoryVault) => JSON.parse(vault.text(STARTER_NOTES_RECORD)!) as { files: Record<string, string> };

  it("holds every note seeding wrote, with its exact text, and nothing it kept", async () => {
    const vault = new MemoryVault();
    vault.put("insights/seed-insight-001.md", "my insight");
    await seedVault(vault, "/vault", NOW);
    const notes = STARTER_PATHS.filter((path) => path.endsWith(".md") && path !== "insights/seed-insight-001.md");
    expect(record(vault).files).toEqual(Object.fromEntries(notes.map((path) => [path, vault.text(path)])));
  });

  it("is written when a later write fails, with the notes written before it", async () => {
    const vault = new MemoryVault();
    vault.failWrites.add("/vault/feed/seed-002.md");
    await expect(seedVault(vault, "/vault", NOW)).rejects.toContain("Permission denied");
    expect(Object.keys(record(vault).files)).toEqual(["feed/seed-001.md"]);
  });
});
