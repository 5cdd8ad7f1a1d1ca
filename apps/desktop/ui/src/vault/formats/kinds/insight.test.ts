// @vitest-environment node
import { describe, expect, it } from "vitest";
import { MemoryVault } from "../../testing/memoryVault";
import { NoteFiles } from "../noteFiles";
import type { Insight } from "../types";
import { formatInsight, parseInsight, writeInsight } from "./insight";

const base: Insight = {
  id: "i-1",
  title: "Small inputs",
  status: "linked",
  links: [{ id: "c-1", reason: "Why", direction: "downstream" }],
  created: "2025-03-14",
  updated: "2025-03-15",
  type: "insight",
  tags: ["#raw"],
  preview: "Note text",
  possibleUse: "Use it",
  isNew: false,
};

const HEAD =
  "---\nid: i-1\ntitle: Small inputs\nstatus: linked\nlinks:\n  - id: c-1\n    reason: Why\n    direction: downstream\n" +
  "created: '2025-03-14'\nupdated: '2025-03-15'\ntype: insight\ntags:\n  - '#raw'\n---\n";

describe("insight files", () => {
  it.each<[string, Partial<Insight>, string]>([
    ["preview and possible use", {}, `${HEAD}\nNote text\n\n## Possible Use\n\nUse it\n`],
    ["an empty preview starts with the section", { preview: "" }, `${HEAD}\n## Possible Use\n\nUse it\n`],
    ["no possible use", { possibleUse: "" }, `${HEAD}\nNote text\n`],
    ["both empty", { preview: "", possibleUse: "" }, `${HEAD}\n`],
    [
      "a heading line inside the preview",
      { preview: "A\n## Possible Use\nB" },
      `${HEAD}\nA\n ## Possible Use\nB\n\n## Possible Use\n\nUse it\n`,
    ],
    [
      "a preview that begins with the section's heading",
      { preview: "## Possible Use\nB", possibleUse: "" },
      `${HEAD}\n ## Possible Use\nB\n`,
    ],
    ["isNew and extra keys are not written", { isNew: true, extra: 1 } as Partial<Insight>, `${HEAD}\nNote text\n\n## Possible Use\n\nUse it\n`],
  ])("%s", (_name, changes, file) => {
    const item = { ...base, ...changes };
    expect(formatInsight(item)).toBe(file);
    const { extra: _e, ...expected } = { ...item, isNew: false } as Insight & { extra?: unknown };
    expect(parseInsight(file)).toEqual(expected);
  });

  it("defaults what a hand-made file lacks and drops other keys", () => {
    const file = "---\nid: x\nlinks: nope\ncreated: 2025-01-02\nother: 1\n---\n\nText\n## POSSIBLE USE\n\nLater\n";
    expect(parseInsight(file)).toEqual({
      id: "x",
      title: "",
      status: "raw",
      links: [],
      created: "2025-01-02",
      updated: "",
      type: "insight",
      tags: [],
      preview: "Text",
      possibleUse: "Later",
      isNew: false,
    });
  });

  it.each([
    ["no id", "---\ntitle: t\n---\n", "Missing required field: id"],
    ["plain markdown", "# A heading\n\nText\n", 'No front matter (a "---" block with an id)'],
    ["an id with a slash", "---\nid: ../x\n---\n", "Unsafe id refused"],
    ["an id with a backslash", "---\nid: 'a\\b'\n---\n", "Unsafe id refused"],
  ])("refuses a file with %s", (_name, file, message) => {
    expect(() => parseInsight(file)).toThrow(message);
  });

  it("writes insights/<id>.md and refuses an unsafe id", async () => {
    const vault = new MemoryVault();
    vault.mkdirs("/vault/insights");
    await writeInsight(vault, new NoteFiles("/vault"), base);
    expect(vault.text("insights/i-1.md")).toBe(formatInsight(base));
    await expect(writeInsight(vault, new NoteFiles("/vault"), { ...base, id: "../evil" })).rejects.toThrow("safe id");
    expect(vault.list()).toEqual(["insights/i-1.md"]);
  });
});
