// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import { MemoryVault } from "../testing/memoryVault";
import { parseInsight } from "./kinds/insight";
import { loadDir, pruneDir } from "./noteDirs";

describe("loadDir", () => {
  it("reads the folder's .md files in file-name order and skips what the reader refuses", async () => {
    const vault = new MemoryVault();
    vault.put("insights/b.md", "---\nid: b\n---\n");
    vault.put("insights/a.md", "---\nid: a\n---\n");
    vault.put("insights/c.md", "---\ntitle: no id\n---\n");
    vault.put("insights/d.md", "---\nid: ../escape\n---\n");
    vault.put("insights/e.txt", "---\nid: e\n---\n");
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const items = await loadDir(vault, "/vault/insights", parseInsight);
    expect(items.map((i) => i.id)).toEqual(["a", "b"]);
    expect(warn.mock.calls.map((c) => c[0])).toEqual([
      "Failed to parse /vault/insights/c.md:",
      "Failed to parse /vault/insights/d.md:",
    ]);
    warn.mockRestore();
  });

  it("leaves conflict copies out, so the original's id is loaded once", async () => {
    const vault = new MemoryVault();
    vault.put("insights/a.md", "---\nid: a\ntitle: mine\n---\n");
    vault.put("insights/a (conflict, dev-b, 2026-03-02).md", "---\nid: a\ntitle: theirs\n---\n");
    const items = await loadDir(vault, "/vault/insights", parseInsight);
    expect(items.map((i) => [i.id, i.title])).toEqual([["a", "mine"]]);
  });

  it("gives nothing for a missing folder and skips null results", async () => {
    const vault = new MemoryVault();
    expect(await loadDir(vault, "/vault/none", parseInsight)).toEqual([]);
    vault.put("x/a.md", "a");
    expect(await loadDir(vault, "/vault/x", () => null)).toEqual([]);
  });
});

describe("pruneDir", () => {
  it("deletes the .md files not kept and leaves other files", async () => {
    const vault = new MemoryVault();
    vault.put("c/a.md", "");
    vault.put("c/b.md", "");
    vault.put("c/n.json", "");
    await pruneDir(vault, "/vault/c", new Set(["a.md"]));
    expect(vault.list("c")).toEqual(["c/a.md", "c/n.json"]);
  });
});
