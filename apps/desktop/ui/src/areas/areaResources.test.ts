// @vitest-environment node
import { describe, expect, it } from "vitest";
import { connection, idea, insight, vaultWith } from "../shell/testing";
import type { Moc } from "../vault/formats/types";
import { resourceFromInput, resourceSuggestions, resourceTarget } from "./areaResources";

describe("area resources", () => {
  it.each([
    ["[Docs](https://example.com/docs)", "", { label: "Docs", url: "https://example.com/docs" }],
    ["  [ Docs ](http://example.com)  ", "", { label: "Docs", url: "http://example.com" }],
    ["[Docs](ftp://example.com)", "", { label: "[Docs](ftp://example.com)" }],
    ["[Docs](https://example.com/a b)", "", { label: "[Docs](https://example.com/a b)" }],
    ["https://example.com/page", "", { label: "https://example.com/page", url: "https://example.com/page" }],
    ["https://example.com/page", "  Handbook ", { label: "Handbook", url: "https://example.com/page" }],
    ["budget sheet", "", { label: "budget sheet" }],
    ["javascript:alert(1)", "", { label: "javascript:alert(1)" }],
    ["   ", "label", null],
  ])("%j (label %j) becomes %j", (text, label, expected) => {
    expect(resourceFromInput(text, label)).toEqual(expected);
  });

  it("suggests at most eight notes and never an archived map of content", () => {
    const moc = (id: string, status: string) => ({ id, theme: `Plan ${id}`, status }) as Moc;
    const vault = vaultWith({
      insights: Array.from({ length: 6 }, (_, i) => insight(`i${i}`, { title: `Plan ${i}` })),
      connections: [connection("c", { title: "PLAN c" })],
      mocs: [moc("archived", "archived"), moc("m", "active")],
    });
    const found = resourceSuggestions(vault, "  plan ");
    expect(found.map((s) => s.id)).toEqual(["i0", "i1", "i2", "i3", "i4", "i5", "c", "m"]);
    expect(resourceSuggestions(vaultWith({ mocs: [moc("archived", "archived")] }), "plan")).toEqual([]);
    expect(resourceSuggestions(vault, "  ")).toEqual([]);
  });

  it("opens a note resource with its note, or its view alone when the note is gone", () => {
    const vault = vaultWith({ insights: [insight("i1")], ideas: [idea("d1")] });
    expect(resourceTarget({ label: "x", internalId: "i1", internalType: "insight" }, vault)).toEqual({ view: "editor", note: vault.insights[0] });
    expect(resourceTarget({ label: "x", internalId: "d1", internalType: "idea" }, vault)).toEqual({ view: "idea-editor", note: vault.ideas[0] });
    expect(resourceTarget({ label: "x", internalId: "gone", internalType: "connection" }, vault)).toEqual({ view: "connection-editor", note: null });
    expect(resourceTarget({ label: "x", internalId: "m1", internalType: "moc" }, vault)).toEqual({ view: "mocs", note: null });
    expect(resourceTarget({ label: "x" }, vault)).toBeNull();
  });
});
