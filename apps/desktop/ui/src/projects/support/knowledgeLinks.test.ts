// @vitest-environment node
import { describe, expect, it } from "vitest";
import { bigIdea, connection, idea, insight, vaultWith } from "../../shell/testing";
import type { Moc, ReferenceItem } from "../../vault/formats/types";
import { type KnowledgeLink, isAbsolutePath, knowledgeSuggestions, pathLabel, resolveKnowledgeLink } from "./knowledgeLinks";

const moc = (id: string, theme: string, status = "active") => ({ id, theme, tag: theme, contributingNotes: [], confirmedAt: "", status, purpose: "" }) as Moc;
const ref = (id: string, title: string) => ({ id, title, category: "other", url: "", tags: [], created: "", updated: "", content: "" }) as ReferenceItem;

const vault = vaultWith({
  insights: [insight("i1", { title: "Focus blocks" })],
  connections: [connection("c1", { title: "Focus and energy" })],
  ideas: [idea("d1", { title: "Focus course" })],
  bigIdeas: [bigIdea("b1", { title: "Deep focus" })],
  mocs: [moc("m1", "Focus")],
  reference: [ref("r1", "Focus checklist")],
});

describe("knowledge links", () => {
  it.each<[KnowledgeLink, string, string, unknown]>([
    [{ type: "internal", noteId: "i1" }, "Focus blocks", "insight", { kind: "view", view: "editor", note: vault.insights[0] }],
    [{ type: "internal", noteId: "c1" }, "Focus and energy", "connection", { kind: "view", view: "connection-editor", note: vault.connections[0] }],
    [{ type: "internal", noteId: "d1" }, "Focus course", "idea", { kind: "view", view: "idea-editor", note: vault.ideas[0] }],
    [{ type: "internal", noteId: "b1" }, "Deep focus", "bigIdea", { kind: "view", view: "idea-editor", note: vault.bigIdeas[0] }],
    [{ type: "internal", noteId: "m1" }, "Focus", "moc", { kind: "view", view: "mocs", note: null }],
    [{ type: "internal", noteId: "r1" }, "Focus checklist", "reference", { kind: "view", view: "reference", note: null }],
    [{ type: "internal", noteId: "gone" }, "gone", "missing", null],
    [{ type: "external", id: "e", label: "Docs", url: "https://example.com/a" }, "Docs", "external", { kind: "url", url: "https://example.com/a" }],
    [{ type: "external", id: "e", label: "", url: "mailto:me@example.com" }, "mailto:me@example.com", "external", { kind: "url", url: "mailto:me@example.com" }],
    [{ type: "external", id: "e", label: "Book", url: "Thinking in Systems, p. 12" }, "Book", "external", null],
    [{ type: "external", id: "e", label: "", url: "javascript:alert(1)" }, "javascript:alert(1)", "external", null],
    [{ type: "external", id: "e", label: "", url: "file:///etc/passwd" }, "file:///etc/passwd", "external", null],
    [{ type: "localPath", id: "l", label: "plan.pdf", path: "/home/u/plan.pdf", pathType: "file" }, "plan.pdf", "file", { kind: "path", path: "/home/u/plan.pdf" }],
    [{ type: "localPath", id: "l", label: "Drafts", path: "/home/u/Drafts", pathType: "folder" }, "Drafts", "folder", { kind: "path", path: "/home/u/Drafts" }],
  ])("%j resolves to %j", (link, title, icon, target) => {
    expect(resolveKnowledgeLink(link, vault)).toEqual({ title, icon, target });
  });

  it("suggests up to three insights not linked yet, then two of every other kind, archived maps included", () => {
    const many = vaultWith({
      insights: ["a", "b", "c", "d"].map((id) => insight(id, { title: `Writing ${id}` })),
      connections: ["a", "b", "c"].map((id) => connection(`c${id}`, { title: `writing ${id}` })),
      mocs: [moc("m1", "WRITING"), moc("m2", "Writing old", "archived"), moc("m3", "Writing three")],
    });
    const found = knowledgeSuggestions(many, "wri", [{ type: "internal", noteId: "a" }]);
    expect(found.map((s) => `${s.kind}:${s.id}`)).toEqual(["insight:b", "insight:c", "insight:d", "connection:ca", "connection:cb", "moc:m1", "moc:m2"]);
    expect(knowledgeSuggestions(many, "", [])).toEqual([]);
    expect(knowledgeSuggestions(many, "zzz", [])).toEqual([]);
  });

  it.each([
    ["/home/u/Docs/plan.pdf", "plan.pdf"],
    ["C:\\Users\\u\\plan.pdf", "plan.pdf"],
    ["/home/u/Drafts/", "/home/u/Drafts/"],
    ["plan.pdf", "plan.pdf"],
  ])("the path %s is shown as %s", (path, label) => {
    expect(pathLabel(path)).toBe(label);
  });

  it.each([
    ["/home/u/plan.pdf", true],
    ["C:\\Users\\u\\plan.pdf", true],
    ["C:/Users/u", true],
    ["plan.pdf", false],
    ["../plan.pdf", false],
    ["~/plan.pdf", false],
    ["", false],
  ])("the path %j may be opened: %s", (path, absolute) => {
    expect(isAbsolutePath(path)).toBe(absolute);
  });
});
