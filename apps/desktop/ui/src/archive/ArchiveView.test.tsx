import { describe, expect, it } from "vitest";
import type { FakeHost } from "../bridge/testing/fakeHost";
import { insight } from "../shell/testing";
import { type Rendered, settle, settleAll } from "../testing/render";
import { type MountedView, mountView } from "../testing/vaultView";
import { archiveFilename, formatArchive, parseInsight } from "../vault/formats";
import type { ArchiveRecord } from "../vault/formats/types";
import type { VaultStore } from "../vault/store/vaultStore";
import type { MemoryVault } from "../vault/testing/memoryVault";
import { ArchiveView } from "./ArchiveView";

let mounted: MountedView | null = null;
let view: Rendered;
let vault: MemoryVault;
let store: VaultStore;
let host: FakeHost;
let answers: boolean[];

const records: ArchiveRecord[] = [
  { type: "area", archivedAt: "2026-01-01", item: { id: "a1", name: "Health", status: "green", activeProjects: [], lastReviewed: "", standards: [], purpose: "" } },
  { type: "insight", archivedAt: "2026-01-02", item: { ...insight("i1", { title: "Deep work" }) } },
  { type: "spark", archivedAt: "2026-01-03", item: { id: "s1", title: "Odd one" } },
  { type: "insight", archivedAt: "2026-01-04", item: { ...insight("i2", { title: "" }) } },
];
const fileOf = (r: ArchiveRecord) => `archive/${archiveFilename(r.archivedAt, String(r.type), r.item.id)}`;

async function open(list: ArchiveRecord[]) {
  mounted?.unmount();
  mounted = await mountView(<ArchiveView />, (v) => {
    for (const r of list) v.put(fileOf(r), formatArchive(r));
  });
  ({ view, vault, store, host, answers } = mounted);
}

const q = (selector: string) => view.container.querySelector(selector) as HTMLElement | null;
const rows = () => [...view.container.querySelectorAll(".archive-row")] as HTMLElement[];
const rowTexts = () => rows().map((r) => [r.querySelector(".archive-row-type")!.textContent, r.querySelector(".archive-row-name")!.textContent]);
const rowButton = (row: HTMLElement, text: string) => [...row.querySelectorAll("button")].find((b) => b.textContent === text) as HTMLButtonElement;
const chip = (text: string) => [...view.container.querySelectorAll(".archive-chip")].find((b) => b.textContent === text) as HTMLButtonElement;

describe("ArchiveView", () => {
  it("lists every entry in file-name order with its type, name and date, and filters by type", async () => {
    await open(records);
    expect(q("[data-testid=archive-count]")?.textContent).toBe("4 archived items");
    expect(rowTexts()).toEqual([
      ["Area", "Health"],
      ["Insight", "Deep work"],
      ["spark", "Odd one"],
      ["Insight", "i2"],
    ]);
    expect(rows()[0].querySelector(".archive-row-date")?.textContent).toBe("Jan 1, 2026");
    expect([...view.container.querySelectorAll(".archive-chip")].map((c) => c.textContent)).toEqual(["All", "Area", "Insight", "spark"]);
    await settle(() => chip("Insight").click());
    expect(rowTexts().map((r) => r[1])).toEqual(["Deep work", "i2"]);
  });

  it("restores at once: the item back in its folder under its id, the archive file gone", async () => {
    await open(records);
    await settle(() => rowButton(rows()[1], "Restore").click());
    await settleAll();
    expect(vault.has(fileOf(records[1]))).toBe(false);
    expect(parseInsight(vault.text("insights/i1.md")!)).toMatchObject({ id: "i1", title: "Deep work" });
    expect(store.getState().vault.insights.map((i) => i.id)).toEqual(["i1"]);
    expect(host.callsOf("dialog.message")).toEqual([]);
    expect(q("[data-testid=archive-count]")?.textContent).toBe("3 archived items");
  });

  it("deletes for good only after OK in the confirmation box", async () => {
    await open(records);
    answers.push(false);
    await settle(() => rowButton(rows()[1], "Delete").click());
    await settleAll();
    expect(host.callsOf("dialog.message")).toEqual([
      { message: 'Permanently delete "Deep work"? This cannot be undone.', title: "Delete forever", kind: "warning", buttons: "ok_cancel" },
    ]);
    expect(vault.has(fileOf(records[1]))).toBe(true);
    expect(rows()).toHaveLength(4);

    answers.push(true);
    await settle(() => rowButton(rows()[1], "Delete").click());
    await settleAll();
    expect(vault.has(fileOf(records[1]))).toBe(false);
    expect(vault.has("insights/i1.md")).toBe(false);
    expect(rowTexts().map((r) => r[1])).toEqual(["Health", "Odd one", "i2"]);
  });

  it("shows an entry of an unknown type by its type text; it cannot be restored but can be deleted", async () => {
    await open(records);
    const odd = rows()[2];
    expect(rowButton(odd, "Restore").disabled).toBe(true);
    answers.push(true);
    await settle(() => rowButton(odd, "Delete").click());
    await settleAll();
    expect(vault.has(fileOf(records[2]))).toBe(false);
    expect(chip("spark")).toBeUndefined();
  });

  it("tells an empty archive from a filter that matches nothing", async () => {
    await open([records[0]]);
    await settle(() => chip("Area").click());
    await settle(() => rowButton(rows()[0], "Restore").click());
    await settleAll();
    expect(q(".archive-empty")?.textContent).toBe("Archive is empty.");
    expect(q("[data-testid=archive-count]")?.textContent).toBe("0 archived items");
    expect(q(".archive-chips")).toBeNull();
    expect(vault.has("areas/a1.md")).toBe(true);

    await open(records.slice(0, 2));
    await settle(() => chip("Area").click());
    await settle(() => rowButton(rows()[0], "Restore").click());
    await settleAll();
    expect(q(".archive-empty")?.textContent).toBe("No items match this filter.");
  });
});
