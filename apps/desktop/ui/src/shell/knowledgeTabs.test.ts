import { describe, expect, it } from "vitest";
import { KNOWLEDGE_TABS, countLine, matchEntries, searchPlaceholder } from "./knowledgeTabs";
import { connection, idea, insight, vaultWith } from "./testing";

const tab = (id: string) => KNOWLEDGE_TABS.find((t) => t.id === id)!;

describe("knowledge panel tabs", () => {
  it.each([
    ["insights", "Search Insights…"],
    ["connections", "Search Connect…"],
    ["bigIdeas", "Search Big Ideas…"],
    ["reference", "Search Ref…"],
  ])("the %s search reads %j", (id, text) => {
    expect(searchPlaceholder(tab(id))).toBe(text);
  });

  it.each([
    [1, false, "1 note"],
    [0, false, "0 notes"],
    [3, true, "3 notes matched"],
  ])("%i notes (query %s) read %j", (count, querying, text) => {
    expect(countLine(count, querying)).toBe(text);
  });

  it("searches the title and the tab's text, falling back from bridge to body", () => {
    const vault = vaultWith({
      connections: [connection("c1", { title: "One", bridge: "", body: "Deep body" }), connection("c2", { title: "Two", bridge: "short", body: "deep" })],
    });
    const entries = tab("connections").entries(vault);
    expect(entries.map((e) => e.searchText)).toEqual(["Deep body", "short"]);
    expect(matchEntries(entries, "  DEEP ").map((e) => e.id)).toEqual(["c1"]);
    expect(matchEntries(entries, "two").map((e) => e.id)).toEqual(["c2"]);
  });

  it("lists detail fields in table order and leaves out a format target of none", () => {
    const vault = vaultWith({
      insights: [insight("i1", { preview: "p", possibleUse: "u", tags: ["#a"] })],
      ideas: [idea("d1", { body: "b", context: "c", possibleOutputs: ["x", "y"], formatTarget: "none" })],
    });
    expect(tab("insights").entries(vault)[0].details.map((d) => d.label)).toEqual(["Idea", "Possible Use"]);
    const ideaDetails = tab("ideas").entries(vault)[0].details;
    expect(ideaDetails.find((d) => d.label === "Possible Outputs")?.text).toBe("x\ny");
    expect(ideaDetails.find((d) => d.label === "Format Target")?.text).toBe("");
  });
});
