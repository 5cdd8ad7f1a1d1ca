// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Area, FeedItem, Moc, ReferenceItem, Spark } from "../types";
import { formatArea, parseArea } from "./area";
import { formatFeed, parseFeed } from "./feed";
import { formatMoc, parseMoc } from "./moc";
import { formatReference, parseReference } from "./reference";
import { formatSpark, parseSpark } from "./spark";

describe("single-body kinds", () => {
  it.each<[string, (x: never) => string, (t: string) => unknown, object, string]>([
    [
      "reference",
      formatReference as (x: never) => string,
      parseReference,
      { id: "r", title: "Q", category: "framework", url: "", tags: ["guide"], content: "## Table\n\n| a |" } as ReferenceItem,
      "---\nid: r\ntitle: Q\ncategory: framework\nurl: ''\ntags:\n  - guide\n---\n\n## Table\n\n| a |\n",
    ],
    [
      "area",
      formatArea as (x: never) => string,
      parseArea,
      { id: "a", name: "N", status: "green", activeProjects: [], lastReviewed: "2025-03-14", standards: [], purpose: "P1\n\nP2" } as Area,
      "---\nid: a\nname: 'N'\nstatus: green\nactiveProjects: []\nlastReviewed: '2025-03-14'\nstandards: []\n---\n\nP1\n\nP2\n",
    ],
    [
      "map of content",
      formatMoc as (x: never) => string,
      parseMoc,
      { id: "m", theme: "deep work", tag: "deep-work", contributingNotes: ["c"], confirmedAt: "2025-03-14", status: "active", purpose: "" } as Moc,
      "---\nid: m\ntheme: deep work\ntag: deep-work\ncontributingNotes:\n  - c\nconfirmedAt: '2025-03-14'\nstatus: active\n---\n\n",
    ],
    [
      "spark",
      formatSpark as (x: never) => string,
      parseSpark,
      { id: "s", title: "S", created: "2025-03-14", age_weeks: 0, flag: null, sourceInsight: "i" } as Spark,
      "---\nid: s\ntitle: S\ncreated: '2025-03-14'\nage_weeks: 0\nflag: null\nsourceInsight: i\n---\n\n",
    ],
  ])("%s", (_name, format, parse, item, file) => {
    expect(format(item as never)).toBe(file);
    expect(parse(file)).toEqual(item);
  });

  it("reference, map of content and spark load without an id; areas need one", () => {
    expect(parseReference("---\ntitle: t\n---\nC")).toEqual({ title: "t", content: "C" });
    expect(parseMoc("---\ntheme: t\nquestions: nope\n---\n")).toEqual({ theme: "t", status: "active", purpose: "" });
    expect(parseMoc("---\ntheme: t\nstatus: archived\n---\n").status).toBe("archived");
    expect(parseSpark("---\ntitle: t\n---\n")).toEqual({ title: "t" });
    expect(() => parseArea("---\nname: n\n---\n")).toThrow("Missing required field: id");
  });
});

describe("feed files", () => {
  const NOW = Date.parse("2025-03-14T12:00:00.000Z");
  const item: FeedItem = {
    id: "f-1",
    text: "A thought",
    reaction: "my take",
    flagged: true,
    created: "2025-03-14T02:30:00.000Z",
    captureType: "idea",
    age: 9,
  };

  it.each<[string, Partial<FeedItem>, string]>([
    [
      "text and reaction",
      {},
      "---\nid: f-1\nflagged: true\ncreated: '2025-03-14T02:30:00.000Z'\ncaptureType: idea\n---\n\nA thought\n\n→ my take\n",
    ],
    [
      "no reaction, no capture type",
      { reaction: "", captureType: undefined },
      "---\nid: f-1\nflagged: true\ncreated: '2025-03-14T02:30:00.000Z'\n---\n\nA thought\n",
    ],
    [
      "a text holding the divider splits at its first occurrence, and writes the same file again",
      { text: "T", reaction: "R1\n\n→ R2" },
      "---\nid: f-1\nflagged: true\ncreated: '2025-03-14T02:30:00.000Z'\ncaptureType: idea\n---\n\nT\n\n→ R1\n\n→ R2\n",
    ],
  ])("%s", (_name, changes, file) => {
    const expected = { ...item, ...changes };
    if (expected.captureType === undefined) delete expected.captureType;
    expect(formatFeed(expected)).toBe(file);
    expect(parseFeed(file, NOW)).toEqual(expected);
  });

  it.each([
    ["age from created", "---\nid: f\ncreated: 2025-03-14T02:30:00.000Z\nage: 5\n---\nx", 9],
    ["the file's age without created", "---\nid: f\nage: 5\n---\nx", 5],
    ["neither gives 0", "---\nid: f\n---\nx", 0],
  ])("%s", (_name, file, age) => {
    expect(parseFeed(file, NOW).age).toBe(age);
  });

  it("reads a file written by hand by the floating capture", () => {
    const file = "---\nid: feed-1\ncaptureType: question\nage: 0\nflagged: false\ncreated: 2025-03-14T11:00:00.000Z\n---\n? Why\n\n→ because";
    expect(parseFeed(file, NOW)).toEqual({
      id: "feed-1",
      text: "? Why",
      reaction: "because",
      flagged: false,
      created: "2025-03-14T11:00:00.000Z",
      captureType: "question",
      age: 1,
    });
  });
});
