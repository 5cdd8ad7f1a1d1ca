// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { BigIdea, Idea, Project } from "../types";
import { formatBigIdea, parseBigIdea } from "./bigIdea";
import { formatIdea, parseIdea } from "./idea";
import { formatProject, parseProject } from "./project";

const idea: Idea = {
  id: "d-1",
  title: "Digest",
  type: "idea",
  pipelineStage: "idea_seed",
  formatTarget: "none",
  sourceConnections: ["c-1"],
  possibleOutputs: [],
  created: "2025-03-14",
  status: "raw",
  tags: ["#idea"],
  body: "",
  context: "",
  custom: "kept",
};

const IDEA_HEAD =
  "---\nid: d-1\ntitle: Digest\ntype: idea\npipelineStage: idea_seed\nformatTarget: none\nsourceConnections:\n  - c-1\n" +
  "possibleOutputs: []\ncreated: '2025-03-14'\nstatus: raw\ntags:\n  - '#idea'\ncustom: kept\n---\n";

describe("idea files", () => {
  it.each<[string, Partial<Idea>, string]>([
    ["both sections", { body: "B", context: "C" }, `${IDEA_HEAD}\n## Idea\n\nB\n\n## Context\n\nC\n`],
    ["an empty body leaves out its section", { context: "C" }, `${IDEA_HEAD}\n## Context\n\nC\n`],
    ["both empty give an empty body", {}, `${IDEA_HEAD}\n`],
    [
      "a field holding the other section's heading",
      { body: "B\n## Context\nstill B", context: "C" },
      `${IDEA_HEAD}\n## Idea\n\nB\n ## Context\nstill B\n\n## Context\n\nC\n`,
    ],
    ["a user's own heading", { body: "B\n## Mine\nB2" }, `${IDEA_HEAD}\n## Idea\n\nB\n## Mine\nB2\n`],
  ])("%s", (_name, changes, file) => {
    const item = { ...idea, ...changes };
    expect(formatIdea(item)).toBe(file);
    expect(parseIdea(file)).toEqual(item);
  });
});

describe("big idea and project files", () => {
  it("big idea: thesis and why it matters", () => {
    const big: BigIdea = {
      id: "b-1",
      title: "T",
      type: "bigIdea",
      audience: "",
      sourceConnections: [],
      possibleOutputs: [],
      created: "2025-03-14",
      status: "active",
      thesis: "Th",
      whyItMatters: "W",
    };
    const file =
      "---\nid: b-1\ntitle: T\ntype: bigIdea\naudience: ''\nsourceConnections: []\npossibleOutputs: []\n" +
      "created: '2025-03-14'\nstatus: active\n---\n\n## Thesis\n\nTh\n\n## Why It Matters\n\nW\n";
    expect(formatBigIdea(big)).toBe(file);
    expect(parseBigIdea(file)).toEqual(big);
  });

  it("project: nested records and the two sections", () => {
    const project = {
      id: "p-1",
      title: "P",
      status: "active",
      sprint: { title: "Sprint W1", tasks: [{ id: "t", text: "Do", done: false }], reviewDone: false },
      buildLog: [{ date: "2025-03-14", title: "x", ready: true }],
      researchNotes: "R",
      ideasInputs: "I",
    } as unknown as Project;
    const file =
      "---\nid: p-1\ntitle: P\nstatus: active\nsprint:\n  title: Sprint W1\n  tasks:\n    - id: t\n      text: Do\n" +
      "      done: false\n  reviewDone: false\nbuildLog:\n  - date: '2025-03-14'\n    title: x\n    ready: true\n---\n\n" +
      "## Research Notes\n\nR\n\n## Ideas & Inputs\n\nI\n";
    expect(formatProject(project)).toBe(file);
    expect(parseProject(file)).toEqual(project);
  });

  it("each requires an id", () => {
    for (const parse of [parseIdea, parseBigIdea, parseProject]) {
      expect(() => parse("---\ntitle: x\n---\n")).toThrow("Missing required field: id");
    }
  });
});
