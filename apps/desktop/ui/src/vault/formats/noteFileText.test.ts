// @vitest-environment node
import { describe, expect, it } from "vitest";
import { formatArea, parseArea } from "./kinds/area";
import { formatBigIdea, parseBigIdea } from "./kinds/bigIdea";
import { formatConnection, parseConnection } from "./kinds/connection";
import { formatFeed, parseFeed } from "./kinds/feed";
import { formatIdea, parseIdea } from "./kinds/idea";
import { formatInsight, parseInsight } from "./kinds/insight";
import { formatMoc, parseMoc } from "./kinds/moc";
import { formatProject, parseProject } from "./kinds/project";
import { formatReference, parseReference } from "./kinds/reference";
import { formatSpark, parseSpark } from "./kinds/spark";
import { noteLayout } from "./noteLayout";
import { markRead } from "./readOrigin";
import type { Area, Insight, Project, ReferenceItem } from "./types";

/** An item as the vault's load makes it: read, and marked with the file it came from. */
function loaded<T extends object>(parse: (text: string) => T, text: string): T {
  return markRead(parse(text), noteLayout(text));
}

const LONG = "A description written in another editor that runs on well past eighty characters without a break";

describe("saving a note read from a file", () => {
  it.each<[string, string, (text: string) => string, string]>([
    [
      "a reference note written elsewhere: only the content and the save date change",
      `---\n# from my other app\ntitle:   "Reading list"\ndescription: ${LONG}\ntags: [books, to-read]\ncreated: 2024-03-01\n---\nSome *books*.\n\n`,
      (text) => formatReference({ ...loaded(parseReference, text), content: "Some *books*. And more.", updated: "2025-03-14" } as ReferenceItem),
      `---\n# from my other app\ntitle:   "Reading list"\ndescription: ${LONG}\ntags: [books, to-read]\ncreated: 2024-03-01\nupdated: '2025-03-14'\n---\nSome *books*. And more.\n\n`,
    ],
    [
      "a changed key is written in place, the others keep their bytes",
      `---\ntitle: 'Old title'\ndescription: ${LONG}\nextra:\n  nested: {a: 1}\n---\n\nBody`,
      (text) => formatReference({ ...loaded(parseReference, text), title: "New title" } as ReferenceItem),
      `---\ntitle: New title\ndescription: ${LONG}\nextra:\n  nested: {a: 1}\n---\n\nBody`,
    ],
    [
      "a note without front matter gets none when no key changed, and keeps its line breaks",
      "# Plain notes\r\n\r\nNo front matter here.\r\n",
      (text) => formatReference({ ...loaded(parseReference, text), content: "# Plain notes\r\n\r\nNo front matter here, edited." } as ReferenceItem),
      "# Plain notes\r\n\r\nNo front matter here, edited.\r\n",
    ],
    [
      "a note without front matter gets a block for a key the user set",
      "Plain text",
      (text) => formatReference({ ...loaded(parseReference, text), category: "tool" } as ReferenceItem),
      "---\ncategory: tool\n---\n\nPlain text",
    ],
    [
      "an emptied body keeps the front matter",
      "---\nid: a\nname: Area\n---\n\nPurpose\n",
      (text) => formatArea({ ...loaded(parseArea, text), purpose: "" } as Area),
      "---\nid: a\nname: Area\n---\n\n",
    ],
    [
      "a removed key goes, a new one follows the others",
      "---\nid: p\ntitle: P\nstatus: paused\npausedAt: '2025-03-01'\npurpose: ''\n---\n\n## Research Notes\n\nx\n",
      (text) => {
        const { pausedAt: _gone, ...project } = loaded(parseProject, text) as Project & { pausedAt?: string };
        return formatProject({ ...project, status: "active", totalPausedDays: 13 } as Project);
      },
      "---\nid: p\ntitle: P\nstatus: active\npurpose: ''\ntotalPausedDays: 13\n---\n\n## Research Notes\n\nx\n",
    ],
    [
      "an insight adds none of the values its reader fills in, and keeps the keys it does not write",
      "---\nid: i\ntitle: T\ncolor: red\n---\n\nText\n",
      (text) => formatInsight({ ...loaded(parseInsight, text), title: "T2" } as Insight),
      "---\nid: i\ntitle: T2\ncolor: red\n---\n\nText\n",
    ],
  ])("%s", (_name, text, save, expected) => {
    expect(save(text)).toBe(expected);
  });

  it("writes a front matter it cannot take apart key by key in the program's layout", () => {
    const text = "---\n? [a, b]\n: pair\nid: a\nbase: &b {x: 1}\nother: *b\n---\n\nBody\n";
    const area = loaded(parseArea, text);
    expect(formatArea({ ...area, name: "New" } as Area)).toBe("---\na,b: pair\nid: a\nbase:\n  x: 1\nother:\n  x: 1\nname: New\n---\n\nBody\n");
  });

  it("keeps the bytes of keys that name each other's values (an anchor and its alias)", () => {
    const text = "---\nid: a\nbase: &b {x: 1}\nother: *b\n---\n\nBody\n";
    const area = loaded(parseArea, text);
    expect(formatArea({ ...area, name: "New" } as Area)).toBe("---\nid: a\nbase: &b {x: 1}\nother: *b\nname: New\n---\n\nBody\n");
  });

  it("writes nothing new for a note saved unchanged", () => {
    for (const text of ["---\nid: r\ntitle: x   # note\nurl:\n---\nBody", "---\r\nid: r\r\n---\r\n\r\n\r\nBody\r\n\r\n", "Just text\n\n\n"]) {
      expect(formatReference(loaded(parseReference, text))).toBe(text);
    }
  });
});

describe("the user's own front matter keys", () => {
  // Keys no kind writes, before, between and after the kind's own, with a comment among them.
  const noteWith = (kindKey: string, body: string) =>
    `---\nid: n1\naliases: [alpha]\n${kindKey}source: https://example.com/a?b=c  # saved from the web\n# mine\ncssclasses:\n  - wide\n---\n${body}`;

  type Row = [kind: string, read: (text: string) => object, write: (item: never) => string, before: string, change: object, after: string, body: string, bodyAfter?: string];
  const T = "\nText\n";
  it.each<Row>([
    ["insight", parseInsight, formatInsight, "title: Old\n", { title: "New" }, "title: New\n", T],
    ["insight", parseInsight, formatInsight, "status: raw\n", { preview: "Text, edited" }, "status: raw\n", T, "\nText, edited\n"],
    ["connection", parseConnection, formatConnection, "title: Old\n", { title: "New" }, "title: New\n", T],
    ["idea", parseIdea, formatIdea, "pipelineStage: none\n", { pipelineStage: "idea_seed" }, "pipelineStage: idea_seed\n", "\n## Idea\n\nText\n"],
    // A key named as a body field is the user's too: the field is the body's section.
    ["idea", parseIdea, formatIdea, "context: from elsewhere\ntitle: Old\n", { title: "New" }, "context: from elsewhere\ntitle: New\n", "\n## Context\n\nText\n"],
    ["bigIdea", parseBigIdea, formatBigIdea, "audience: me\n", { audience: "us" }, "audience: us\n", "\n## Thesis\n\nText\n"],
    ["reference", parseReference, formatReference, "category: other\n", { category: "tool" }, "category: tool\n", T],
    ["project", parseProject, formatProject, "status: paused\n", { status: "active" }, "status: active\n", "\n## Research Notes\n\nText\n"],
    ["area", parseArea, formatArea, "name: Health\n", { name: "Fitness" }, "name: Fitness\n", T],
    ["moc", parseMoc, formatMoc, "status: active\n", { status: "archived" }, "status: archived\n", T],
    ["feed", parseFeed, formatFeed, "flagged: false\n", { flagged: true }, "flagged: true\n", T],
    ["spark", parseSpark, formatSpark, "age_weeks: 1\n", { age_weeks: 2 }, "age_weeks: 2\n", ""],
  ])("%s: a save writes the key it changed and keeps the others byte for byte, in place", (_kind, read, write, before, change, after, body, bodyAfter = body) => {
    const text = noteWith(before, body);
    expect(write({ ...loaded(read, text), ...change } as never)).toBe(noteWith(after, bodyAfter));
  });
});

describe("front matter whose keys are tied together", () => {
  // An insight writes only its own keys: the user's must come through a save even where one key names another's
  // value (an anchor "&m" and an alias "*m"), or the YAML is written in a form not split at every key.
  const insight = (front: string) => `---\nid: a\n${front}---\n\nText\n`;
  const retitled = (text: string, changes: Partial<Insight> = {}) =>
    formatInsight({ ...loaded(parseInsight, text), title: "New", ...changes } as Insight);

  it.each<[string, string, string]>([
    ["an alias of the user's to a user's anchor keeps its bytes", "title: Old\nmine: &m [x, y]\nagain: *m\n", "title: New\nmine: &m [x, y]\nagain: *m\n"],
    ["a merge key inside a key of the user's keeps its bytes", "title: Old\nbase: &b {x: 1}\nderived:\n  <<: *b\n  y: 2\n", "title: New\nbase: &b {x: 1}\nderived:\n  <<: *b\n  y: 2\n"],
    ["an alias of the user's to the changed key's anchor keeps the value it named", "title: &t Old\nshown: *t # same\n", "title: New\nshown: Old\n"],
    ["an explicit key beside a changed key keeps its value", "title: Old\n? complex\n: value\n", "title: New\ncomplex: value\n"],
    ["the end-of-document line stays last", "title: Old\naliases: [x]\n...\n", "title: New\naliases: [x]\n...\n"],
  ])("%s", (_name, front, expected) => {
    expect(retitled(insight(front))).toBe(insight(expected));
  });

  it("a key added by the save goes before the end-of-document line", () => {
    expect(retitled(insight("title: Old\naliases: [x]\n...\n"), { updated: "2025-03-14" })).toBe(
      insight("title: New\naliases: [x]\nupdated: '2025-03-14'\n...\n"),
    );
  });

  it("front matter that cannot be split at its keys is written in the program's layout with the user's keys in their place", () => {
    const text = "---\n? [a, b]\n: pair\nid: a\ntitle: Old\naliases: [z]\n---\n\nText\n";
    expect(retitled(text)).toBe("---\na,b: pair\nid: a\ntitle: New\naliases:\n  - z\n---\n\nText\n");
  });
});
