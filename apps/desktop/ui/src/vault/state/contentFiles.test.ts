// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { MemoryVault } from "../testing/memoryVault";
import {
  formatContentEntry,
  planContentFolder,
  readContentFiles,
  writeContent,
  performanceFilename,
} from "./contentFiles";
import { emptyContent, type Content } from "./contentTypes";

const cal = { id: "c1", date: "2025-03-14", channel: "Newsletter", format: "Long-form", status: "idea", linkedNotes: ["i"], stream: "knowledge", entryType: "long-form", hook: "The hook" };
const perf = { title: "A very long title that goes on", date: "2025-03-14", platform: "X", opens: 3, clicks: 1, note: "Went well" };

describe("content file forms", () => {
  it.each<[string, Parameters<typeof formatContentEntry>[0], Record<string, unknown>, string]>([
    [
      "calendar entry: the hook is the body",
      "calendar",
      cal,
      "---\nid: c1\ndate: '2025-03-14'\nchannel: Newsletter\nformat: Long-form\nstatus: idea\nlinkedNotes:\n  - i\nstream: knowledge\nentryType: long-form\n---\n\nThe hook\n",
    ],
    [
      "performance entry: title first, the note is the body",
      "performance",
      { date: "2025-03-14", platform: "X", opens: 3, clicks: 1, title: "T", note: "N" },
      "---\ntitle: T\ndate: '2025-03-14'\nplatform: X\nopens: 3\nclicks: 1\n---\n\nN\n",
    ],
    ["story", "stories", { id: "s", illustrates: "x", appearedIn: ["a"], text: "Once" }, "---\nid: s\nillustrates: x\nappearedIn:\n  - a\n---\n\nOnce\n"],
  ])("%s", (_name, folder, entry, file) => {
    expect(formatContentEntry(folder, entry)).toBe(file);
  });

  it("names performance files by date and the first 20 characters of the title", () => {
    expect(performanceFilename(perf)).toBe("2025-03-14-A-very-long-title-th.md");
    expect(performanceFilename({ date: "2025-03-14", title: "😀".repeat(25) })).toBe(`2025-03-14-${"😀".repeat(20)}.md`);
  });
});

function seeded(): MemoryVault {
  const vault = new MemoryVault();
  vault.put(".velmora/content/north-star.md", "---\naudience: A\npromise: P\nthemes:\n  - label: L\nlastReviewedAt: 2025-03-01\n---\n");
  vault.put(".velmora/content/calendar/c1.md", formatContentEntry("calendar", cal));
  vault.put(".velmora/content/calendar/broken.md", "---\nid: [\n---\n");
  vault.put(".velmora/content/performance/2025-03-14-A-very-long-title-th.md", formatContentEntry("performance", perf));
  vault.put(".velmora/content/banks/hooks/h1.md", "---\nid: h1\nfrom: x\nwhy: y\n---\n\nHook text\n");
  return vault;
}

describe("reading and saving content", () => {
  it("reads every file, leaving out the unreadable ones", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { content } = await readContentFiles(seeded(), "/vault");
    warn.mockRestore();
    expect(content.northStar).toEqual({ audience: "A", promise: "P", themes: [{ label: "L" }], lastReviewedAt: "2025-03-01" });
    expect(content.calendar).toEqual([cal]);
    expect(content.performance).toEqual([perf]);
    expect(content.banks.hooks).toEqual([{ id: "h1", from: "x", why: "y", text: "Hook text" }]);
  });

  it("an unchanged save writes nothing; an edit writes only that entry; a removal deletes only loaded files", async () => {
    const vault = seeded();
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const { content, snapshot } = await readContentFiles(vault, "/vault");
    await writeContent(vault, "/vault", content, snapshot);
    expect(vault.log).toEqual([]);
    vault.put(".velmora/content/calendar/added-elsewhere.md", formatContentEntry("calendar", { ...cal, id: "added-elsewhere" }));
    const next: Content = { ...content, calendar: [{ ...cal, id: "c2", hook: "New" }], banks: { ...content.banks, hooks: [{ ...content.banks.hooks[0], text: "Edited" }] } };
    await writeContent(vault, "/vault", next, snapshot);
    expect(vault.log).toEqual([
      "write .velmora/content/calendar/c2.md",
      "delete .velmora/content/calendar/c1.md",
      "write .velmora/content/banks/hooks/h1.md",
    ]);
    expect(vault.has(".velmora/content/calendar/broken.md")).toBe(true);
    expect(vault.has(".velmora/content/calendar/added-elsewhere.md")).toBe(true);
    vi.restoreAllMocks();
  });

  it("a conflict copy beside an entry is neither loaded nor deleted when the entry goes", async () => {
    const vault = seeded();
    const copy = ".velmora/content/calendar/c1 (conflict, dev-b, 2026-03-02).md";
    vault.put(copy, formatContentEntry("calendar", { ...cal, hook: "Theirs" }));
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const { content, snapshot } = await readContentFiles(vault, "/vault");
    expect(content.calendar).toEqual([cal]);
    await writeContent(vault, "/vault", { ...content, calendar: [] }, snapshot);
    expect(vault.log).toEqual(["delete .velmora/content/calendar/c1.md"]);
    expect(vault.has(copy)).toBe(true);
    vi.restoreAllMocks();
  });

  it("never writes an entry without a safe id", async () => {
    const vault = new MemoryVault();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const content = emptyContent();
    content.calendar = [{ ...cal, id: "../../escape" }, { ...cal, id: undefined as unknown as string }];
    await writeContent(vault, "/vault", content);
    expect(vault.list()).toEqual([".velmora/content/north-star.md"]);
    expect(warn).toHaveBeenCalled();
    warn.mockRestore();
  });

  it("a failed step ends the save and keeps the snapshot true to the disk", async () => {
    const vault = seeded();
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const { content, snapshot } = await readContentFiles(vault, "/vault");
    vault.failWrites.add("/vault/.velmora/content/calendar/c1.md");
    const edited = { ...content, calendar: [{ ...cal, hook: "Changed" }], performance: [] };
    await expect(writeContent(vault, "/vault", edited, snapshot)).rejects.toContain("Permission denied");
    expect(vault.log).toEqual([]);
    vault.failWrites.clear();
    await writeContent(vault, "/vault", edited, snapshot);
    expect(vault.log).toEqual([
      "write .velmora/content/calendar/c1.md",
      "delete .velmora/content/performance/2025-03-14-A-very-long-title-th.md",
    ]);
    vi.restoreAllMocks();
  });
});

describe("planContentFolder", () => {
  const text = (entry: Record<string, unknown>) => formatContentEntry("performance", entry);
  const a = { ...perf, title: "Same first twenty chars A" };
  const b = { ...perf, title: "Same first twenty chars B" };

  it("tells colliding performance entries apart and keeps their files stable", () => {
    const first = planContentFolder("performance", new Map(), [a, b]);
    expect(first.writes.map(([name]) => name)).toEqual(["2025-03-14-Same-first-twenty-ch.md", "2025-03-14-Same-first-twenty-ch-2.md"]);
    const loaded = new Map(first.writes);
    // Listing order after a reload puts "-2" first; nothing is rewritten either way.
    expect(planContentFolder("performance", loaded, [b, a])).toEqual({ writes: [], deletes: [], refused: 0 });
    expect(planContentFolder("performance", loaded, [a])).toEqual({ writes: [], deletes: ["2025-03-14-Same-first-twenty-ch-2.md"], refused: 0 });
  });

  it("keeps a hand-named file while its entry is unchanged and moves it when edited", () => {
    const loaded = new Map([["mine.md", text(perf)]]);
    expect(planContentFolder("performance", loaded, [perf])).toEqual({ writes: [], deletes: [], refused: 0 });
    const edited = { ...perf, opens: 9 };
    expect(planContentFolder("performance", loaded, [edited])).toEqual({
      writes: [["2025-03-14-A-very-long-title-th.md", text(edited)]],
      deletes: ["mine.md"],
      refused: 0,
    });
  });
});
