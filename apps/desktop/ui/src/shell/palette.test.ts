import { describe, expect, it, vi } from "vitest";
import { filterPaletteEntries, groupPaletteEntries, paletteEntries } from "./paletteEntries";
import { handlePaletteAction } from "./paletteActions";
import { bigIdea, connection, idea, insight, project, vaultWith } from "./testing";

const vault = vaultWith({
  insights: [insight("i1", { title: "Focus", preview: "deep work", possibleUse: "talk" })],
  connections: [connection("c1", { title: "Bridge", body: "linking" })],
  ideas: [idea("d1", { title: "Plan", body: "plan body", context: "ctx" })],
  bigIdeas: [bigIdea("b1", { title: "Grand", thesis: "The Thesis stands" })],
  projects: [project("p1", "active")],
});

function run(action: string, v = vault) {
  const navigate = vi.fn();
  const openNewInsightGate = vi.fn();
  handlePaletteAction(action, { vault: v, navigate, openNewInsightGate });
  return { navigate, openNewInsightGate };
}

describe("palette actions", () => {
  it.each([
    ["nav:settings", "settings", undefined],
    ["nav:weekly-review", "weekly-review", undefined],
    ["open:insight:i1", "editor", "i1"],
    ["open:i1", "editor", "i1"],
    ["open:connection:c1", "connection-editor", "c1"],
    ["open:idea:d1", "idea-editor", "d1"],
    ["open:bigIdea:b1", "idea-editor", "b1"],
    ["open:idea:b1", "idea-editor", "b1"],
    ["open:bigIdea:d1", "idea-editor", "d1"],
  ])("%s goes to %s", (action, view, id) => {
    const { navigate } = run(action);
    expect(navigate).toHaveBeenCalledTimes(1);
    expect(navigate.mock.calls[0][0]).toBe(view);
    expect(navigate.mock.calls[0][1]?.id).toBe(id);
  });

  it.each(["nav:nowhere", "open:insight:missing", "open:connection:i1", "open:missing", "open:project:p1", "unknown"])(
    "%s does nothing",
    (action) => {
      const { navigate, openNewInsightGate } = run(action);
      expect(navigate).not.toHaveBeenCalled();
      expect(openNewInsightGate).not.toHaveBeenCalled();
    },
  );

  it("creates an insight through the gate and a connection as a new draft", () => {
    expect(run("create:insight").openNewInsightGate).toHaveBeenCalledTimes(1);
    const { navigate } = run("create:connection");
    expect(navigate.mock.calls[0][0]).toBe("connection-editor");
    expect(navigate.mock.calls[0][1]).toMatchObject({ type: "connection", isNew: true, title: "" });
  });

  it("opens the project wizard only below 7 active projects", () => {
    const seven = vaultWith({
      projects: [...Array.from({ length: 7 }, (_, i) => project(`a${i}`, "active")), project("p1", "paused"), project("p2", "paused")],
    });
    expect(run("create:project", seven).navigate).not.toHaveBeenCalled();
    const six = vaultWith({
      projects: [...Array.from({ length: 6 }, (_, i) => project(`a${i}`, "active")), project("p", "paused"), project("c", "completed")],
    });
    expect(run("create:project", six).navigate).toHaveBeenCalledWith("new-project");
  });
});

describe("palette entries", () => {
  const entries = paletteEntries(vault);

  it("lists the commands, then insights, connections, ideas and big ideas", () => {
    expect(entries.map((e) => e.id)).toEqual(["cc", "feed", "graph", "wr", "con", "ni", "nc", "np", "i:i1", "c:c1", "id:d1", "b:b1"]);
    expect(entries.find((e) => e.id === "i:i1")?.body).toBe("deep work talk");
    expect(entries.find((e) => e.id === "id:d1")?.body).toBe("plan body ctx");
  });

  it.each([
    ["", 12],
    ["thesis", 1],
    ["DEEP", 1],
    ["go to", 4],
    ["zzz", 0],
  ])("query %j matches %i entries", (query, count) => {
    expect(filterPaletteEntries(entries, query)).toHaveLength(count);
  });

  it("finds a big idea by its thesis and groups entries by first occurrence", () => {
    expect(filterPaletteEntries(entries, "thesis").map((e) => e.id)).toEqual(["b:b1"]);
    expect(groupPaletteEntries(entries).map((g) => g.group)).toEqual(["Navigate", "Create", "Insights", "Connections", "Ideas"]);
    expect(groupPaletteEntries(entries).find((g) => g.group === "Ideas")?.entries.map((e) => e.id)).toEqual(["id:d1", "b:b1"]);
  });
});
