// The starter content of a new vault.

import type { VaultFiles } from "../io/vaultIO";
import { vaultFile } from "../io/paths";
import { stringifyFrontmatter } from "../formats/frontmatter";
import { NOTE_FOLDERS, fileNamedById } from "../formats/noteFiles";
import { formatContentEntry, formatNorthStar, CONTENT_DIR, CONTENT_FOLDERS, DEFAULT_NORTH_STAR, NORTH_STAR_FILE } from "./contentFiles";
import { nowIso, todayIso } from "./dates";
import { STARTER_NOTES_RECORD, STATE_FILES } from "./stateFiles";
import { clock } from "../../clock/clock";

const SEED_FOLDERS = [
  NOTE_FOLDERS.feed,
  NOTE_FOLDERS.insight,
  NOTE_FOLDERS.idea,
  NOTE_FOLDERS.connection,
  NOTE_FOLDERS.project,
  NOTE_FOLDERS.area,
  NOTE_FOLDERS.reference,
  CONTENT_DIR,
  CONTENT_FOLDERS.calendar,
  CONTENT_FOLDERS.hooks,
  CONTENT_FOLDERS.frames,
  CONTENT_FOLDERS.stories,
];

const REFERENCE_BODY = `## Five-Stage Pipeline

| Stage | What happens | View |
| --- | --- | --- |
| Capture | Catch every thought before it slips away | Capture |
| Reflect | Flag what matters and turn it into Insight Notes | Insight Notes |
| Synthesize | Link insights into Connection Notes and Maps of Content | Connection Notes, MOCs |
| Execute | Turn ideas into projects with weekly sprints | Projects, Command Center |
| Output | Ship what you learned as content | Content Dashboard |

## Daily Habit

1. Open the Command Center and set one Primary Outcome.
2. Capture anything that catches your attention.
3. Flag the captures worth keeping and process one into an Insight Note.
4. Close the day with the end-of-day check-in.

## Key Concepts

- **Insight Note**: one clear idea in your own words, ready to link and reuse.
- **Connection Note**: names the bridge between two or more insights; this is where synthesis happens.
- **Map of Content**: an index of notes that share a theme, suggested when a pattern emerges.
- **Sprint**: one week of focused work on a project, closed with a short review.`;

/** The starter files, path relative to the vault and file text, in the order they are written. */
export function seedFiles(now = clock.now()): [path: string, text: string][] {
  const stamp = nowIso(now);
  const today = todayIso(now);
  const note = (data: object, body: string) => stringifyFrontmatter(data, body);
  return [
    [
      fileNamedById("feed", "seed-001"),
      note(
        { id: "seed-001", flagged: false, age: 0, created: stamp },
        "✦ The best ideas come from connecting things that don't obviously belong together\n\n→ Add your own reaction here, flag this item, then process it into an Insight Note.",
      ),
    ],
    [
      fileNamedById("feed", "seed-002"),
      note(
        { id: "seed-002", flagged: false, age: 0, created: stamp },
        "? What's the one constraint that, if removed, would 10x my output?\n\n→ Questions start with \"?\" and surface in the Weekly Review.",
      ),
    ],
    [
      fileNamedById("feed", "seed-003"),
      note(
        { id: "seed-003", flagged: true, age: 0, created: stamp },
        "\" Writing is the art of paying attention twice: once to the world, once to your own thinking.\n\n→ This item is flagged and ready to convert into an Insight Note.",
      ),
    ],
    [
      fileNamedById("insight", "seed-insight-001"),
      note(
        {
          id: "seed-insight-001",
          title: "Small consistent inputs compound into large outputs",
          status: "linked",
          links: [{ id: "seed-connection-001", reason: "Foundation for the Capture → Processing connection", direction: "downstream" }],
          created: stamp,
          updated: stamp,
          type: "insight",
          tags: ["productivity", "systems"],
        },
        "A few captures a day add up. The value is not in any single note but in the pile that grows while you keep going.\n\n## Possible Use\n\nA short post on why daily capture beats occasional deep dives.",
      ),
    ],
    [
      fileNamedById("insight", "seed-insight-002"),
      note(
        {
          id: "seed-insight-002",
          title: "Processing is where knowledge is actually created",
          status: "linked",
          links: [{ id: "seed-connection-001", reason: "The other half of the Capture → Processing loop", direction: "downstream" }],
          created: stamp,
          updated: stamp,
          type: "insight",
          tags: ["learning", "knowledge-management"],
        },
        "Collecting feels productive, but understanding only appears when you restate an idea in your own words.\n\n## Possible Use\n\nA checklist for turning a capture into an Insight Note in five minutes.",
      ),
    ],
    [
      fileNamedById("connection", "seed-connection-001"),
      note(
        {
          id: "seed-connection-001",
          title: "Capture + Processing = Compounding Knowledge",
          sources: ["seed-insight-001", "seed-insight-002"],
          bridge: "Capturing feeds the pile; processing turns the pile into knowledge that compounds.",
          created: stamp,
          updated: stamp,
          type: "connection",
          tags: ["learning", "systems"],
        },
        "The first insight says small inputs compound; the second says value appears only when inputs are processed. Together: a habit of capturing and processing a little every day is what makes knowledge compound.",
      ),
    ],
    [
      fileNamedById("idea", "seed-idea-001"),
      note(
        {
          id: "seed-idea-001",
          title: "Weekly knowledge digest for yourself",
          type: "idea",
          pipelineStage: "idea_seed",
          formatTarget: "none",
          sourceConnections: ["seed-connection-001"],
          possibleOutputs: [],
          created: stamp,
          status: "raw",
          tags: ["learning", "habits"],
        },
        "## Idea\n\nEvery Friday, write yourself a one-page digest of the week's best insights.\n\n## Context\n\nGrew from the Capture + Processing connection: a digest is a small, regular processing step.",
      ),
    ],
    [
      fileNamedById("reference", "seed-ref-001"),
      note(
        {
          id: "seed-ref-001",
          title: "The Velmora Workflow — Quick Reference",
          category: "framework",
          url: "",
          tags: ["guide", "workflow"],
          created: stamp,
          updated: stamp,
        },
        REFERENCE_BODY,
      ),
    ],
    [
      fileNamedById("project", "seed-project-001"),
      note(
        {
          id: "seed-project-001",
          title: "Get started with Velmora",
          status: "active",
          purpose: "Build a daily thinking and execution habit using Velmora",
          proof: "Completed first sprint, processed 5+ Capture items into Insight Notes",
          priority: "high",
          startDate: today,
          sprint: {
            title: "Week 1 — Learn the workflow",
            outcome: "Go through the full Capture → Reflect → Execute loop at least once",
            progress: 0,
            tasks: [
              { id: "st-1", text: "Add 5 items to Capture this week", done: false },
              { id: "st-2", text: "Flag and process 1 Capture item into an Insight Note", done: false },
              { id: "st-3", text: "Create a Connection between two Insight Notes", done: false },
              { id: "st-4", text: "Set a Primary Outcome in Command Center on 3 different days", done: false },
              { id: "st-5", text: "Complete the Weekly Review at the end of the week", done: false },
            ],
            drops: [],
            reviewDone: false,
            startDate: today,
            endDate: today,
            status: "active",
          },
          nextActions: [
            "Add your first Capture item",
            "Check Command Center each morning",
            "Process at least one flagged Capture item into an Insight Note",
          ],
          deadline: "",
          health: "green",
          area: "seed-area-001",
          knowledge: [],
          buildLog: [],
          completedSprints: [],
        },
        "## Research Notes\n\nWrite down what you learn about your own workflow as you go.\n\n## Ideas & Inputs\n\nCollect ideas for improving the habit here.",
      ),
    ],
    [
      fileNamedById("area", "seed-area-001"),
      note(
        {
          id: "seed-area-001",
          name: "Personal Knowledge Practice",
          status: "green",
          activeProjects: ["seed-project-001"],
          lastReviewed: today,
          standards: [],
        },
        "Keep a steady practice of capturing, processing and connecting what you learn.\n\nThis area holds the projects that build that habit; review it whenever a sprint ends.",
      ),
    ],
    [
      STATE_FILES.today,
      JSON.stringify(
        {
          date: today,
          primaryOutcome: "Complete the first sprint task — add 5 items to Capture",
          outcomeLocked: false,
          top3: [
            "Add your first item to Capture",
            "Open your sample Project and review the sprint",
            "Read the Quick Reference in Reference view",
          ],
          top3Completed: [false, false, false],
          kpi: { tasks: 0, focusMin: 0, notesProcessed: 0, insights: 0 },
          timeBlocks: [],
          eod: { moved: "", learned: "", improve: "" },
        },
        null,
        2,
      ),
    ],
    [
      NORTH_STAR_FILE,
      formatNorthStar({
        audience: "Knowledge workers who think in writing and ship in sprints",
        promise: "Capture every good idea, process it into knowledge, ship it as output",
        themes: [{ label: "Building in public" }, { label: "Knowledge systems" }, { label: "Focused execution" }],
      }),
    ],
    [
      `${CONTENT_FOLDERS.calendar}/seed-cal-001.md`,
      formatContentEntry("calendar", {
        id: "seed-cal-001",
        date: today,
        channel: "Newsletter",
        format: "Long-form",
        status: "idea",
        linkedNotes: ["seed-insight-001"],
        stream: "knowledge",
        entryType: "long-form",
        hook: "How I built a knowledge habit that actually compounds — 3 things I changed",
      }),
    ],
  ];
}

// The blank files that creating a vault writes before it is seeded: the starter versions replace these texts, and
// nothing else that is already there.
const BLANK_CREATED_FILES: ReadonlyMap<string, string> = new Map([
  [
    STATE_FILES.today,
    JSON.stringify(
      {
        date: "",
        kpi: { focusMin: 0, insights: 0, notesProcessed: 0, tasks: 0 },
        primaryOutcome: "",
        timeBlocks: [],
        top3: [],
      },
      null,
      2,
    ),
  ],
  [NORTH_STAR_FILE, DEFAULT_NORTH_STAR],
]);

async function mayWrite(io: VaultFiles, path: string, relative: string): Promise<boolean> {
  if (!(await io.exists(path))) return true;
  const blank = BLANK_CREATED_FILES.get(relative);
  if (blank === undefined) return false;
  return io.readFile(path).then(
    (text) => text === blank,
    () => false,
  );
}

/**
 * Creates the starter folders, then writes the starter files one after the other; the first failure rejects. A
 * file already in the folder is kept (a blank day or north star as vault creation writes them is replaced), so
 * seeding a folder that holds notes never overwrites them. The notes written are recorded in
 * `STARTER_NOTES_RECORD`, also when a later write failed.
 */
export async function seedVault(io: VaultFiles, vaultPath: string, now = clock.now()): Promise<void> {
  await Promise.all(SEED_FOLDERS.map((folder) => io.ensureDir(vaultFile(vaultPath, folder))));
  const written: Record<string, string> = {};
  try {
    for (const [relative, text] of seedFiles(now)) {
      const path = vaultFile(vaultPath, relative);
      if (!(await mayWrite(io, path, relative))) continue;
      await io.writeFile(path, text);
      if (relative.endsWith(".md")) written[relative] = text;
    }
  } finally {
    if (Object.keys(written).length > 0) {
      await io.writeJsonFile(vaultFile(vaultPath, STARTER_NOTES_RECORD), { files: written }).catch((e) => {
        console.warn("Failed to record the starter notes:", e);
      });
    }
  }
}
