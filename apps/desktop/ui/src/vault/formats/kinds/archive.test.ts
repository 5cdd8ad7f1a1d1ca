// @vitest-environment node
import { describe, expect, it } from "vitest";
import { MemoryVault } from "../../testing/memoryVault";
import type { ArchiveRecord } from "../types";
import { archiveFilename, deleteArchive, formatArchive, parseArchive, writeArchive } from "./archive";

const record: ArchiveRecord = {
  type: "insight",
  archivedAt: "2025-03-14",
  item: { id: "i-1", title: "T", preview: "P", possibleUse: "", isNew: false, links: [] },
};

const FILE =
  "---\nid: i-1\ntitle: T\npreview: P\npossibleUse: ''\nisNew: false\nlinks: []\narchivedAt: '2025-03-14'\narchiveType: insight\n---\n\n";

describe("archive records", () => {
  it("hold the whole item, then archivedAt and archiveType", () => {
    expect(formatArchive(record)).toBe(FILE);
    expect(parseArchive(FILE)).toEqual(record);
  });

  it.each([
    ["without archiveType", "---\nid: x\narchivedAt: '2025-03-14'\n---\n"],
    ["without archivedAt", "---\nid: x\narchiveType: feed\n---\n"],
  ])("a file %s is ignored", (_name, file) => {
    expect(parseArchive(file)).toBeNull();
  });

  it("refuses an item id that would leave the folder", () => {
    expect(() => parseArchive("---\nid: ../../x\narchivedAt: '2025-03-14'\narchiveType: feed\n---\n")).toThrow("Unsafe id");
  });

  it.each([
    ["2025-03-14", "insight", "abc", "2025-03-14-insight-abc.md"],
    ["2025-03-14", "feed", 'a:b*c?d"e<f>g|h', "2025-03-14-feed-a-b-c-d-e-f-g-h.md"],
  ])("archiveFilename(%s, %s, %s) = %s", (date, kind, id, name) => {
    expect(archiveFilename(date, kind, id)).toBe(name);
  });

  it("archiving twice on one date replaces the file; deleting removes it", async () => {
    const vault = new MemoryVault();
    vault.mkdirs("/vault/archive");
    await writeArchive(vault, "/vault", record);
    await writeArchive(vault, "/vault", { ...record, item: { ...record.item, title: "T2" } });
    expect(vault.list()).toEqual(["archive/2025-03-14-insight-i-1.md"]);
    expect(vault.text("archive/2025-03-14-insight-i-1.md")).toContain("title: T2");
    await deleteArchive(vault, "/vault", record);
    expect(vault.list()).toEqual([]);
  });
});
