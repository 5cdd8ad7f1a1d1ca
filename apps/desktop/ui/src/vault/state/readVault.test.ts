// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { MemoryVault } from "../testing/memoryVault";
import { readVault, VaultLoadCache } from "./readVault";
import { LARGE_FILE_BYTES, LARGE_FILE_HEAD_BYTES } from "../io/vaultIO";
import { partialNote } from "../formats/partialNotes";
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

describe("readVault with the cache of an earlier load", () => {
  const insight = (id: string, title: string, extra = "") =>
    `---\nid: ${id}\ntitle: ${title}\nstatus: raw\nlinks: []\ncreated: '2025-03-01'\nupdated: '2025-03-01'\ntype: insight\ntags: []\n${extra}---\n\nText of ${id}\n`;
  const notesRead = (vault: MemoryVault) => vault.textReads.filter((p) => !p.includes("/.velmora/")).sort();

  it("reads and parses again only what changed, drops what is gone and keeps the unreadable list", async () => {
    const vault = new MemoryVault();
    vault.put("insights/a.md", insight("a", "A"), 1000);
    vault.put("insights/b.md", insight("b", "B"), 1000);
    vault.put("insights/c.md", "no front matter", 1000);
    vault.put("insights/d.md", insight("d", "D"), 1000);
    vault.put("feed/f.md", "---\nid: f\nflagged: true\ncreated: '2025-03-14T07:30:00.000Z'\n---\nA capture", 1000);
    vault.put(".velmora/content/calendar/k.md", "---\nid: k\n---\nhook", 1000);
    const cache = new VaultLoadCache();
    const first = await readVault(vault, "/vault", NOW, cache);
    expect(first.vault.insights.map((i) => i.title)).toEqual(["A", "B", "D"]);
    expect(first.vault.feed[0].age).toBe(2);
    expect(notesRead(vault)).toEqual([
      "/vault/feed/f.md",
      "/vault/insights/a.md",
      "/vault/insights/b.md",
      "/vault/insights/c.md",
      "/vault/insights/d.md",
    ]);

    vault.textReads.length = 0;
    vault.put("insights/a.md", insight("a", "A, edited"), 2000);
    vault.files.delete("/vault/insights/b.md");
    vault.put("insights/e.md", insight("e", "E"), 2000);
    const later = NOW + 3 * 3_600_000;
    const second = await readVault(vault, "/vault", later, cache);
    expect(notesRead(vault)).toEqual(["/vault/insights/a.md", "/vault/insights/e.md"]);
    expect(vault.textReads).not.toContain("/vault/.velmora/content/calendar/k.md");
    expect(second.vault.insights.map((i) => i.title)).toEqual(["A, edited", "D", "E"]);
    // An unchanged note is the same object as before: views that compare items redraw nothing for it.
    expect(second.vault.insights[1]).toBe(first.vault.insights[2]);
    expect(second.unreadable.map((u) => [u.file, u.version])).toEqual(first.unreadable.map((u) => [u.file, u.version]));
    expect(second.vault.feed[0].age).toBe(5);
    expect(second.vault.content.calendar.map((c) => c.id)).toEqual(["k"]);
    expect(second.contentSnapshot.folders.calendar.get("k.md")).toBe(first.contentSnapshot.folders.calendar.get("k.md"));
  });

  it("takes a renamed note from its new file, in the new name's place, and reads nothing else", async () => {
    const vault = new MemoryVault();
    vault.mkdirs("/vault/.velmora");
    for (const id of ["a", "b", "c"]) vault.put(`insights/${id}.md`, insight(id, id.toUpperCase()), 1000);
    const cache = new VaultLoadCache();
    const first = await readVault(vault, "/vault", NOW, cache);
    // Same text and time under another name, as a move by hand or another program leaves it.
    vault.files.set("/vault/insights/z.md", vault.files.get("/vault/insights/a.md")!);
    vault.files.delete("/vault/insights/a.md");
    vault.textReads.length = 0;
    const second = await readVault(vault, "/vault", NOW, cache);
    expect(notesRead(vault)).toEqual(["/vault/insights/z.md"]);
    expect(second.vault.insights.map((i) => i.title)).toEqual(["B", "C", "A"]);
    expect(second.vault.insights[0]).toBe(first.vault.insights[1]);
    // The old name is forgotten: a new file under it, of the same size and time, is read, not taken from what the
    // old one held.
    vault.put("insights/a.md", insight("x", "X"), 1000);
    vault.textReads.length = 0;
    const third = await readVault(vault, "/vault", NOW, cache);
    expect(notesRead(vault)).toEqual(["/vault/insights/a.md"]);
    expect(third.vault.insights.map((i) => i.title)).toEqual(["X", "B", "C", "A"]);
  });

  it("reads a file again when only its size changed, or when it could not be read before", async () => {
    const vault = new MemoryVault();
    vault.mkdirs("/vault/.velmora");
    vault.put("insights/a.md", insight("a", "A"), 1000);
    vault.put("insights/b.md", insight("b", "B"), 1000);
    vault.failReads.add("/vault/insights/b.md");
    const cache = new VaultLoadCache();
    const first = await readVault(vault, "/vault", NOW, cache);
    expect(first.unreadable.map((u) => u.reason)).toEqual(["Could not be read: Permission denied (os error 13)"]);
    vault.failReads.clear();
    vault.put("insights/a.md", insight("a", "Longer title"), 1000);
    vault.textReads.length = 0;
    const second = await readVault(vault, "/vault", NOW, cache);
    expect(notesRead(vault)).toEqual(["/vault/insights/a.md", "/vault/insights/b.md"]);
    expect(second.vault.insights.map((i) => i.title)).toEqual(["Longer title", "B"]);
    expect(second.unreadable).toEqual([]);
  });
});

describe("a note too large to take in whole", () => {
  const bigBody = (bytes: number) => "word ".repeat(Math.ceil(bytes / 5));

  it("is made from its head, marked as read in part, and listed among the files read in part", async () => {
    const vault = new MemoryVault();
    vault.mkdirs("/vault/.velmora");
    vault.put("insights/big.md", `---\nid: big\ntitle: Big one\nstatus: raw\n---\n\n${bigBody(LARGE_FILE_BYTES + 100)}`);
    vault.put("insights/small.md", "---\nid: small\ntitle: Small\n---\n\nText");
    const cache = new VaultLoadCache();
    const { vault: v, partialFiles, unreadable } = await readVault(vault, "/vault", NOW, cache);
    expect(unreadable).toEqual([]);
    const [big, small] = v.insights;
    expect(big.title).toBe("Big one");
    expect(big.preview.length).toBeLessThan(LARGE_FILE_HEAD_BYTES);
    expect(partialNote(big)).toEqual({ size: vault.files.get("/vault/insights/big.md")!.bytes.length, readBytes: LARGE_FILE_HEAD_BYTES });
    expect(partialNote(small)).toBeNull();
    expect(partialFiles).toEqual(["/vault/insights/big.md"]);
    // Kept in the cache: the next load knows it is read in part without reading it again.
    vault.textReads.length = 0;
    const again = await readVault(vault, "/vault", NOW, cache);
    expect(vault.textReads.filter((p) => p.includes("/insights/"))).toEqual([]);
    expect(again.partialFiles).toEqual(["/vault/insights/big.md"]);
  });

  it("whose front matter does not end in the part read is listed as unreadable with its size, and content files are left out", async () => {
    const vault = new MemoryVault();
    vault.put("insights/long-yaml.md", `---\nid: y\ntags:\n${"  - tag\n".repeat(LARGE_FILE_BYTES / 8 + 10)}---\n\nBody`);
    vault.put(".velmora/content/calendar/huge.md", `---\nid: huge\n---\n${bigBody(LARGE_FILE_BYTES + 10)}`);
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const { vault: v, unreadable } = await readVault(vault, "/vault", NOW);
    expect(unreadable.map((u) => u.reason)).toEqual([
      'No front matter (a "---" block with an id) (only its first 64 KB were read: the file holds 2.0 MB)',
    ]);
    expect(v.content.calendar).toEqual([]);
    vi.restoreAllMocks();
  });
});
