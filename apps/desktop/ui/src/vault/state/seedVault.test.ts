// @vitest-environment node
import { describe, expect, it } from "vitest";
import { MemoryVault } from "../testing/memoryVault";
import { STARTER_NOTES_RECORD, seedFiles, seedVault } from "./seedVault";

const NOW = Date.parse("2025-03-14T09:30:00.000Z");

// What the host's vault creation leaves in a fresh folder before seeding.
const CREATED_TODAY =
  '{\n  "date": "",\n  "kpi": {\n    "focusMin": 0,\n    "insights": 0,\n    "notesProcessed": 0,\n    "tasks": 0\n  },\n' +
  '  "primaryOutcome": "",\n  "timeBlocks": [],\n  "top3": []\n}';
const CREATED_NORTH_STAR = "---\naudience: \npromise: \nthemes: []\n---\n";

describe("seedVault over what is already there", () => {
  it.each([
    ["an empty folder", {}],
    ["a freshly created vault", { ".velmora/today.json": CREATED_TODAY, ".velmora/content/north-star.md": CREATED_NORTH_STAR }],
  ])("%s gets every starter file with its exact text", async (_, existing: Record<string, string>) => {
    const vault = new MemoryVault();
    for (const [path, text] of Object.entries(existing)) vault.put(path, text);
    await seedVault(vault, "/vault", NOW);
    for (const [path, text] of seedFiles(NOW)) expect(vault.text(path), path).toBe(text);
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
    expect(written).toEqual([...seedFiles(NOW).map(([p]) => p).filter((p) => !(p in mine)), STARTER_NOTES_RECORD]);
  });
});

describe("the record of the starter notes", () => {
  const record = (vault: MemoryVault) => JSON.parse(vault.text(STARTER_NOTES_RECORD)!) as { files: Record<string, string> };

  it("holds every note seeding wrote, with its exact text, and nothing it kept", async () => {
    const vault = new MemoryVault();
    vault.put("insights/seed-insight-001.md", "my insight");
    await seedVault(vault, "/vault", NOW);
    const notes = seedFiles(NOW).filter(([path]) => path.endsWith(".md") && path !== "insights/seed-insight-001.md");
    expect(record(vault).files).toEqual(Object.fromEntries(notes));
  });

  it("is written when a later write fails, with the notes written before it", async () => {
    const vault = new MemoryVault();
    vault.failWrites.add("/vault/feed/seed-002.md");
    await expect(seedVault(vault, "/vault", NOW)).rejects.toContain("Permission denied");
    expect(Object.keys(record(vault).files)).toEqual(["feed/seed-001.md"]);
  });
});
