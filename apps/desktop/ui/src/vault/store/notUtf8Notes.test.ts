// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeClockPerTest } from "../../testing/fakeClock";
import { MemoryVault } from "../testing/memoryVault";
import { flush, insightFile, openStore } from "../testing/storeHarness";

fakeClockPerTest(Date.parse("2025-03-14T10:00:00Z"));
afterEach(() => vi.restoreAllMocks());

/** Text as Latin-1 bytes: one byte per character, so "é" is the byte E9, which is not UTF-8. */
const latin1 = (text: string) => Uint8Array.from(text, (ch) => ch.charCodeAt(0));

describe("notes that are not UTF-8", () => {
  it("are listed among the files that cannot be read, with where, and never written", async () => {
    const vault = new MemoryVault();
    const insight = latin1(insightFile("cafe", "Café au lait").replace("Text", "Crème brûlée, naïve"));
    const reference = latin1("Résumé of the week\n\n- Déjà vu\n");
    vault.putBytes("insights/cafe.md", insight);
    vault.putBytes("reference/Résumé.md", reference);
    vault.put("insights/other.md", insightFile("other", "Other"));
    const warned = vi.spyOn(console, "warn").mockImplementation(() => {});
    const h = await openStore(vault);
    expect(warned).toHaveBeenCalledTimes(2);

    const { unreadableFiles, vault: loaded } = h.store.getState();
    expect(unreadableFiles.map((f) => [f.file, f.reason])).toEqual([
      ["cafe.md", "Not UTF-8 text (invalid utf-8 sequence of 1 bytes from index 23): left as it is; save it as UTF-8 in another editor to open it here"],
      ["Résumé.md", "Not UTF-8 text (invalid utf-8 sequence of 1 bytes from index 1): left as it is; save it as UTF-8 in another editor to open it here"],
    ]);
    expect(loaded.insights.map((i) => i.id)).toEqual(["other"]);
    expect(loaded.reference).toEqual([]);

    // Work elsewhere in the vault, and a reload, leave both files as they are.
    h.store.navigate("editor", loaded.insights[0] as never);
    h.store.actions.saveActiveNote({ title: "Other, edited" });
    await flush();
    await h.store.reload();
    expect(vault.text("insights/other.md")).toContain("title: Other, edited");
    expect(vault.files.get("/vault/insights/cafe.md")!.bytes).toEqual(insight);
    expect(vault.files.get("/vault/reference/Résumé.md")!.bytes).toEqual(reference);
    expect(vault.log.filter((entry) => entry.includes("cafe") || entry.includes("Résumé"))).toEqual([]);
    h.store.stop();
  });
});
