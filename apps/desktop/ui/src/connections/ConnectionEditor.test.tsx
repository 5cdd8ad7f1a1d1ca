import { describe, expect, it, vi } from "vitest";
import { settle, settleAll } from "../testing/render";
import { type MountedView, mountView } from "../testing/vaultView";
import { button, click, keyDown, leave, richFields, typeInto, typeRich } from "../testing/userInput";
import { fakeClockPerTest } from "../testing/fakeClock";
import { newConnectionDraft } from "../notes/drafts";
import type { ActiveNote } from "../vault/store/storeTypes";
import { insightFile } from "../vault/testing/storeHarness";
import { ConnectionEditor, NEW_CONNECTION_GUARD } from "./ConnectionEditor";

const T0 = Date.parse("2026-03-02T09:00:00.000Z");
let mounted: MountedView | null = null;
fakeClockPerTest(T0);

const connectionFile = (id: string, sources: string[], bridge: string, tags: string[] = ["#linked"], body = "") =>
  `---\nid: ${id}\ntitle: Old title\nsources:\n${sources.map((s) => `  - ${s}\n`).join("")}bridge: ${bridge}\ncreated: '2026-01-10'\nupdated: '2026-01-10'\ntype: connection\ntags:\n${tags.map((t) => `  - '${t}'\n`).join("")}---\n\n${body}`;

async function openEditor(note: (m: MountedView) => ActiveNote | null) {
  mounted = await mountView(<ConnectionEditor />, (v) => {
    v.put("insights/a.md", insightFile("a", "Alpha"));
    v.put("insights/b.md", insightFile("b", "Beta"));
    v.put("insights/c.md", insightFile("c", "Gamma"));
    v.put("connections/k.md", connectionFile("k", ["a", "b"], "Alpha meets Beta", ["#linked", "#systems"], "Why\n\n--- Implications ---\nUse it\n"));
    v.put("connections/k2.md", connectionFile("k2", ["a", "c"], "x", ["#linked", "#system-design"]));
  });
  const m = mounted;
  await settle(() => m.store.navigate("connection-editor", note(m)));
  // Mounted before any note was chosen, the editor started a new connection of its own, whose guard asks first.
  if (m.store.getState().navBlock) await settle(() => m.store.proceedNavigation());
  await settleAll();
  m.vault.log.length = 0;
  return m;
}

const stored = (m: MountedView) => m.store.getState().vault.connections.find((c) => c.id === "k") as unknown as ActiveNote;
const q = (selector: string) => document.body.querySelector(selector) as HTMLElement;
const status = () => q("[data-testid=save-status]")?.textContent;
const sourceTitles = () => [...document.querySelectorAll("[data-testid=connection-source] .connection-source-title")].map((s) => s.textContent);
const writes = (m: MountedView) => m.vault.log.filter((l) => l.startsWith("write connections/"));

describe("ConnectionEditor, a saved connection", () => {
  it("removing one of two sources shows one and writes nothing until a second is added again", async () => {
    const m = await openEditor(stored);
    expect(sourceTitles()).toEqual(["Alpha", "Beta"]);
    expect(q("[data-testid=connection-sources] h3").textContent).toBe("Source Notes (2/2 min)");
    await click(document.querySelectorAll("[data-testid=connection-source] button[aria-label='Remove source']")[1]);
    expect(sourceTitles()).toEqual(["Alpha"]);
    expect(status()).toBe("Unsaved…");
    await vi.advanceTimersByTimeAsync(1000);
    await settleAll();
    expect(writes(m)).toEqual([]);
    expect(m.vault.text("connections/k.md")).toContain("sources:\n  - a\n  - b\n");
    await click(button("+ Add source note"));
    await click([...document.querySelectorAll("[data-testid=source-picker] button")].find((b) => b.textContent?.includes("Gamma"))!);
    expect(writes(m)).toEqual(["write connections/k.md"]);
    expect(m.vault.text("connections/k.md")).toContain("sources:\n  - a\n  - c\n");
    expect(status()).toBe("Auto-saved");
  });

  it("a paused edit of the bridge writes it, keeps the title and locks the bridge again; older bodies are written in the current form", async () => {
    const m = await openEditor(stored);
    expect(q("[data-testid=connection-title]").textContent).toBe("Old title");
    await click(button("Edit"));
    await typeRich(richFields(q("[data-testid=connection-bridge]"))[0], " again");
    expect(status()).toBe("Unsaved…");
    await vi.advanceTimersByTimeAsync(500);
    await settleAll();
    const file = m.vault.text("connections/k.md")!;
    expect(file).toContain("bridge: Alpha meets Beta again");
    expect(file).toContain("title: Old title");
    expect(file).toContain("updated: '2026-03-02'");
    expect(file).toMatch(/---\n\nWhy\n\n--- Possible Use ---\nUse it\n$/);
    expect(q(".connection-bridge-text").textContent).toBe('"Alpha meets Beta again"');
  });

  it("a blank bridge is held unsaved; the body saves on blur; closing saves a dirty connection", async () => {
    const m = await openEditor(stored);
    for (const field of richFields(q("[data-testid=connection-editor]"))) await leave(field);
    expect(writes(m)).toEqual([]);
    const [connectionField] = richFields(q("[data-testid=connection-editor]")).slice(-2);
    await typeRich(connectionField, " deeper");
    await leave(connectionField);
    expect(writes(m)).toEqual(["write connections/k.md"]);
    expect(m.vault.text("connections/k.md")).toContain("Why deeper\n\n--- Possible Use ---\nUse it");
    const [, useField] = richFields(q("[data-testid=connection-editor]")).slice(-2);
    await typeRich(useField, " now");
    await settle(() => m.unmount());
    await settleAll();
    expect(m.vault.text("connections/k.md")).toContain("Use it now");
  });

  it("topic tags: typing drops other characters, Enter or a comma adds a lower-cased tag once, suggestions come from other connections", async () => {
    const m = await openEditor(stored);
    const input = q("input[aria-label='Topic tag']") as HTMLInputElement;
    await typeInto(input, "#.");
    expect(input.value).toBe("");
    await typeInto(input, "Deep Work");
    expect(input.value).toBe("DeepWork");
    await settle(() => keyDown(input, ","));
    await settleAll();
    expect(input.value).toBe("");
    expect(m.vault.text("connections/k.md")).toContain("tags:\n  - '#linked'\n  - '#systems'\n  - '#deepwork'\n");
    await typeInto(input, "sys");
    expect([...document.querySelectorAll("[data-testid=tag-suggestions] button")].map((b) => b.textContent)).toEqual(["#system-design"]);
    await settle(() => document.querySelector("[data-testid=tag-suggestions] button")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    await settleAll();
    expect(m.store.getState().vault.connections.find((c) => c.id === "k")?.tags).toEqual(["#linked", "#systems", "#deepwork", "#system-design"]);
    await click(q("button[aria-label='Remove tag systems']"));
    expect(m.vault.text("connections/k.md")).toContain("tags:\n  - '#linked'\n  - '#deepwork'\n  - '#system-design'\n");
  });

  it("archives after confirmation and takes the connection out of the ideas that rest on it", async () => {
    const m = await openEditor(stored);
    m.vault.put("ideas/i.md", "---\nid: i\ntitle: I\ntype: idea\nsourceConnections:\n  - k\n  - a\n---\n");
    await settle(() => void m.store.reload());
    await settleAll();
    m.answers.push(true);
    await click(button("Archive"));
    expect(m.boxes()[0]).toEqual({ message: "Archive this connection note?", title: "Archive", kind: "warning", buttons: "ok_cancel" });
    expect(m.store.getState().activeView).toBe("connections");
    expect(m.vault.has("connections/k.md")).toBe(false);
    expect(m.vault.list("archive")).toEqual(["archive/2026-03-02-connection-k.md"]);
    expect(m.vault.text("ideas/i.md")).toContain("sourceConnections:\n  - a\n");
  });
});

describe("ConnectionEditor, a new connection", () => {
  it("is written only by Save Connection, with two sources, a locked bridge and its topic tags", async () => {
    const draft = newConnectionDraft();
    const m = await openEditor(() => draft as unknown as ActiveNote);
    await settle(() => m.store.navigate("connections"));
    expect(m.store.getState().navBlock?.message).toBe(NEW_CONNECTION_GUARD);
    await settle(() => m.store.cancelNavigation());
    expect(q("[data-testid=connection-title]").textContent).toBe("Bridge sentence becomes the title…");
    const pick = async (title: string) => {
      const search = q("[data-testid=source-picker] input") as HTMLInputElement;
      await typeInto(search, title.slice(0, 3).toLowerCase());
      await click([...document.querySelectorAll("[data-testid=source-picker] button")].find((b) => b.textContent?.includes(title))!);
    };
    await pick("Beta");
    expect(q("[data-testid=connection-sources] h3").textContent).toBe("Source Notes (1/2 min)");
    expect(document.body.textContent).toContain("Add 2 source notes first");
    await click(button("+ Add source note"));
    await pick("Alpha");
    expect(sourceTitles()).toEqual(["Beta", "Alpha"]);
    expect(button("Save bridge — unlock body").disabled).toBe(true);
    await typeRich(richFields(q("[data-testid=connection-bridge]"))[0], "  Two halves of one loop ");
    await click(button("Save bridge — unlock body"));
    expect(q("[data-testid=connection-title]").textContent).toBe("Two halves of one loop");
    await typeInto(q("input[aria-label='Topic tag']"), "Systems");
    await settle(() => keyDown(q("input[aria-label='Topic tag']"), "Enter"));
    await typeRich(richFields(q("[data-testid=connection-editor]")).slice(-1)[0], "An essay");
    await vi.advanceTimersByTimeAsync(1000);
    await settleAll();
    expect(writes(m)).toEqual([]);
    await click(button("Save Connection"));
    expect(m.store.getState().activeView).toBe("connections");
    expect(m.store.getState().navBlock).toBeNull();
    // Markdown keeps no spaces before a paragraph's text (they would read back away), so the bridge starts at its first word.
    expect(m.vault.text(`connections/${draft.id}.md`)).toBe(
      `---\nid: ${draft.id}\ntitle: Two halves of one loop\nsources:\n  - b\n  - a\nbridge: 'Two halves of one loop '\ncreated: '2026-03-02'\nupdated: '2026-03-02'\ntype: connection\ntags:\n  - '#linked'\n  - '#systems'\n---\n\n--- Possible Use ---\nAn essay\n`,
    );
  });
});
