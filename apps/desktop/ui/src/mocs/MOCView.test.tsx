import { describe, expect, it, vi } from "vitest";
import { settle, settleAll } from "../testing/render";
import { type MountedView, mountView } from "../testing/vaultView";
import { button, click, keyDown, typeInto } from "../testing/userInput";
import { fakeClockPerTest } from "../testing/fakeClock";
import { MOCView } from "./MOCView";

const T0 = Date.parse("2026-03-02T09:00:00.000Z");
let mounted: MountedView | null = null;
fakeClockPerTest(T0);

const connectionFile = (id: string, sources: string[] = []) =>
  `---\nid: ${id}\ntitle: Conn ${id}\nsources: [${sources.join(", ")}]\nbridge: Bridge ${id}\ncreated: '2026-01-10'\nupdated: '2026-01-10'\ntype: connection\ntags:\n  - '#linked'\n  - '#deep-work'\n---\n`;
const mocFile = (id: string, confirmedAt: string, notes: string[], status = "active") =>
  `---\nid: ${id}\ntheme: Theme ${id}\ntag: tag-${id}\ncontributingNotes: [${notes.join(", ")}]\nconfirmedAt: '${confirmedAt}'\nstatus: ${status}\n---\n\nPurpose\n`;

const onOpenNote = vi.fn();
const onOpenInsight = vi.fn();

async function openMocs(setup: (put: (path: string, text: string) => void) => void) {
  mounted = await mountView(<MOCView onOpenNote={onOpenNote} onOpenInsight={onOpenInsight} />, (v) => setup((p, t) => v.put(p, t)));
  mounted.vault.log.length = 0;
  return mounted;
}

const q = (selector: string) => document.body.querySelector(selector) as HTMLElement;

describe("MOCView", () => {
  it("with nothing yet explains where maps come from", async () => {
    await openMocs(() => {});
    expect(document.body.textContent).toContain("No MOCs yet. MOCs emerge when 3+ Connection Notes share a topic tag.");
  });

  it("shows every map the sidebar counts: one without a status or an id stands with the active ones, named by its file", async () => {
    const m = await openMocs((put) => {
      put("mocs/bare.md", "---\ntag: loose-ends\ncontributingNotes: []\n---\n\nMade by hand\n");
      put("mocs/draft.md", "---\nid: d\ntheme: Drafted map\nstatus: draft\n---\n");
      put("mocs/gone.md", mocFile("gone", "2026-02-01", [], "archived"));
    });
    expect(m.store.getState().vault.mocs).toHaveLength(3);
    expect([...document.querySelectorAll("[data-testid=moc-card] .mocs-theme")].map((e) => e.textContent)).toEqual(["bare", "Drafted map"]);
    expect(document.querySelectorAll("[data-testid=moc-archived]")).toHaveLength(1);
    expect(document.body.textContent).not.toContain("No MOCs yet.");
    expect(m.vault.log).toEqual([]);
  });

  it("confirms a candidate into a map and empties the candidate file; dismisses another", async () => {
    const m = await openMocs((put) => {
      for (const id of ["c1", "c2", "c3"]) put(`connections/${id}.md`, connectionFile(id));
      put(".velmora/moc-candidates.json", JSON.stringify([
        { id: "k1", theme: "deep work", count: 3, notes: ["c1", "c2", "c3"] },
        { id: "k2", theme: "other", count: 3, notes: ["c1", "c2", "c3"] },
      ]));
    });
    expect([...document.querySelectorAll("[data-testid=moc-candidate]")].map((r) => r.textContent)).toEqual([
      "⬡MOC Candidate: deep work3 Connection NotesConfirmDismiss",
      "⬡MOC Candidate: other3 Connection NotesConfirmDismiss",
    ]);
    await click(button("Dismiss", document.querySelectorAll("[data-testid=moc-candidate]")[1]));
    await click(button("Confirm"));
    const moc = m.store.getState().vault.mocs[0];
    expect(m.vault.text(`mocs/${moc.id}.md`)).toBe(
      `---\nid: ${moc.id}\ntheme: deep work\ntag: deep-work\ncontributingNotes:\n  - c1\n  - c2\n  - c3\nconfirmedAt: '2026-03-02'\nstatus: active\n---\n\nEmerging pattern around "deep work" from 3 Connection Notes.\n`,
    );
    expect(JSON.parse(m.vault.text(".velmora/moc-candidates.json")!)).toEqual([]);
    expect(q("[data-testid=moc-card] .mocs-card-header").textContent).toBe("MOC · deep-workdeep work3 notes▼");
  });

  it("opens a card: four notes and Show all, each with its bridge and sources; questions are added and removed", async () => {
    const m = await openMocs((put) => {
      put("insights/i1.md", "---\nid: i1\ntitle: Insight one\n---\n");
      for (const id of ["c1", "c2", "c3", "c4", "c5"]) put(`connections/${id}.md`, connectionFile(id, id === "c1" ? ["i1", "gone"] : []));
      put("mocs/m1.md", mocFile("m1", "2026-02-01", ["c1", "c2", "c3", "c4", "c5", "missing"]));
    });
    await click(q(".mocs-card-header"));
    expect(document.querySelectorAll("[data-testid=moc-note]")).toHaveLength(4);
    expect(q("[data-testid=moc-note]").textContent).toBe('Conn c1"Bridge c1"↳ Insight one');
    await click(button("Show all 5 →"));
    expect(document.querySelectorAll("[data-testid=moc-note]")).toHaveLength(5);
    expect(button("Show less")).toBeTruthy();
    await click(q(".mocs-note-title"));
    expect(onOpenNote).toHaveBeenCalledWith(expect.objectContaining({ id: "c1" }));
    await click(q(".mocs-note-source"));
    expect(onOpenInsight).toHaveBeenCalledWith(expect.objectContaining({ id: "i1" }));
    const input = q("input[aria-label='Add a question']");
    await typeInto(input, "  What breaks it? ");
    await settle(() => keyDown(input, "Enter"));
    await settleAll();
    expect(m.vault.text("mocs/m1.md")).toContain("questions:\n  - What breaks it?\n");
    await typeInto(input, "Second?");
    await settle(() => keyDown(input, "Enter"));
    await click(document.querySelectorAll("button[aria-label='Remove question']")[0]);
    expect(m.vault.text("mocs/m1.md")).toContain("questions:\n  - Second?\n");
    expect([...document.querySelectorAll("[data-testid=moc-question]")].map((r) => r.textContent)).toEqual(["?Second?×"]);
  });

  it("archives, restores and deletes a map", async () => {
    const m = await openMocs((put) => put("mocs/m1.md", mocFile("m1", "2026-02-01", [])));
    await click(q(".mocs-card-header"));
    await click(button("Archive"));
    expect(m.vault.text("mocs/m1.md")).toContain("status: archived");
    expect(q("[data-testid=moc-archived]").textContent).toBe("tag-m1Theme m1archivedRestoreDelete");
    await click(button("Restore"));
    expect(m.vault.text("mocs/m1.md")).toContain("status: active");
    await click(q(".mocs-card-header"));
    await click(button("Archive"));
    await click(button("Delete"));
    expect(m.vault.has("mocs/m1.md")).toBe(false);
    expect(q("[data-testid=mocs-archived]")).toBeNull();
  });

  it("asks to review maps confirmed more than 90 days ago until dismissed", async () => {
    await openMocs((put) => {
      put("mocs/m1.md", mocFile("m1", "2025-12-01", []));
      put("mocs/m2.md", mocFile("m2", "2025-12-02", []));
      put("mocs/m3.md", mocFile("m3", "2020-01-01", [], "archived"));
    });
    expect(q("[data-testid=mocs-review-banner]").textContent).toBe(
      "⬡1 MOC haven't been reviewed in 90+ days. Worth reviewing whether they still reflect your thinking.Dismiss",
    );
    await click(button("Dismiss"));
    expect(q("[data-testid=mocs-review-banner]")).toBeNull();
  });
});
