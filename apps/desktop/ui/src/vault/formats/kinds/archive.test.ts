// @vitest-environment node
import { describe, expect, it } from "vitest";
import { MemoryVault } from "../../testing/memoryVault";
import type { ArchiveRecord } from "../types";
import { aliasBomb, noteWith } from "../../testing/aliasNotes";
import { archiveFilename, deleteArchive, formatArchive, parseArchive, restoredItem, writeArchive } from "./archive";
import { formatInsight, parseInsight } from "./insight";
import { formatReference, parseReference } from "./reference";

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

  it("keep the text of the item's file last, apart from the item", () => {
    const withFile = { ...record, fileText: "---\r\nid: i-1\r\n---\r\n  P\r\n" };
    const file = formatArchive(withFile);
    expect(file).toBe(`${FILE.slice(0, -"---\n\n".length)}archivedFileText: "---\\r\\nid: i-1\\r\\n---\\r\\n  P\\r\\n"\n---\n\n`);
    expect(parseArchive(file)).toEqual(withFile);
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

describe("restoring from a record", () => {
  const PLAIN = "  Some *books*\r\n\r\n- one\r\n\r\n\r\n";
  const WITH_KEYS = "---\nid: r\n# mine\nsource:   https://example.com\ntitle: 'Old'\n---\nSome *books*\n";
  const reference = (item: ArchiveRecord["item"], fileText?: string): ArchiveRecord => ({ type: "reference", archivedAt: "2025-03-14", item, fileText });

  it.each<[string, ArchiveRecord, string]>([
    ["a file without front matter is written back as it was", reference({ id: "Reading list", content: "  Some *books*\r\n\r\n- one" }, PLAIN), PLAIN],
    [
      "a file with keys of the user's is written back as it was",
      reference({ id: "r", source: "https://example.com", title: "Old", content: "Some *books*" }, WITH_KEYS),
      WITH_KEYS,
    ],
    [
      "a key the record changed is written in place, the rest as it was",
      reference({ id: "r", source: "https://example.com", title: "New", content: "Some *books*" }, WITH_KEYS),
      WITH_KEYS.replace("title: 'Old'", "title: New"),
    ],
    ["a record without the file is written in the program's layout", reference({ id: "r", title: "T", content: "C" }), "---\nid: r\ntitle: T\n---\n\nC\n"],
    [
      "a file that holds another item is not taken for this one's",
      reference({ id: "r", title: "T", content: "C" }, "---\nid: other\ntitle: T\n---\nC"),
      "---\nid: r\ntitle: T\n---\n\nC\n",
    ],
    // The reader reads it with an empty record (no reference needs an id), but a save of it would walk every copy
    // its aliases stand for.
    [
      "a file whose front matter expands too far is not taken for the item's",
      reference({ id: "r", title: "T", content: "C" }, noteWith(aliasBomb(4, 10, "r"), "C")),
      "---\nid: r\ntitle: T\n---\n\nC\n",
    ],
    [
      "a file whose front matter does not parse is not taken for the item's",
      reference({ id: "r", title: "T", content: "C" }, "---\nid: r\ntitle: [unclosed\n---\nC"),
      "---\nid: r\ntitle: T\n---\n\nC\n",
    ],
  ])("%s", (_name, archived, file) => {
    expect(formatReference(restoredItem(archived, parseReference) as never)).toBe(file);
  });

  it("a file its kind's reader refuses is not taken for the item's", () => {
    const item = { id: "i", title: "T", status: "raw", links: [], created: "", updated: "", type: "insight", tags: [], preview: "Text", possibleUse: "", isNew: false };
    const restored = restoredItem({ type: "insight", archivedAt: "2025-03-14", item, fileText: "Text\n" }, parseInsight);
    expect(formatInsight(restored as never)).toBe("---\nid: i\ntitle: T\nstatus: raw\nlinks: []\ncreated: ''\nupdated: ''\ntype: insight\ntags: []\n---\n\nText\n");
  });
});
