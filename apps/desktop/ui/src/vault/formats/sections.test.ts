// @vitest-environment node
import { describe, expect, it } from "vitest";
import { buildSectionedBody, escapeSectionText, extractSection, textBeforeSections, unescapeSectionText } from "./sections";

const IDEA = ["Idea", "Context"];

describe("extractSection", () => {
  it.each([
    ["a section", "## Idea\n\nText\n\n## Context\n\nMore\n", "Context", "More"],
    ["heading letter case is ignored", "## possible use\n\nUse it\n", "Possible Use", "Use it"],
    ["a missing section is empty", "## Idea\n\nText\n", "Context", ""],
    ["level-three headings do not split", "## Idea\n\nA\n### Sub\nB\n", "Idea", "A\n### Sub\nB"],
    ["a heading on the last line is empty", "## Idea\n\nA\n## Context", "Context", ""],
  ])("%s", (_name, body, name, expected) => {
    expect(extractSection(body, name, IDEA)).toBe(expected);
  });

  it("keeps a user's own level-two heading inside the field", () => {
    expect(extractSection("## Idea\n\nA\n## My heading\nB\n\n## Context\n\nC", "Idea", IDEA)).toBe("A\n## My heading\nB");
  });
});

describe("section escaping", () => {
  it.each([
    ["## Context", " ## Context"],
    [" ## context ", "  ## context "],
    ["## Other", "## Other"],
    ["text ## Context", "text ## Context"],
  ])("%j is written as %j and reads back", (line, written) => {
    expect(escapeSectionText(line, IDEA)).toBe(written);
    expect(unescapeSectionText(written, IDEA)).toBe(line);
  });

  it("round-trips fields that hold the kind's own headings", () => {
    const body = "line\n## Context\nafter";
    const context = "## Idea\nnot a section";
    const file = buildSectionedBody(null, [["Idea", body], ["Context", context]], IDEA);
    expect(file).toBe("## Idea\n\nline\n ## Context\nafter\n\n## Context\n\n ## Idea\nnot a section");
    expect(extractSection(file, "Idea", IDEA)).toBe(body);
    expect(extractSection(file, "Context", IDEA)).toBe(context);
  });

  it("ends the lead text only at the kind's headings", () => {
    const heads = ["Possible Use"];
    const file = buildSectionedBody("Note\n## Possible Use\nstill note", [["Possible Use", "use"]], heads);
    expect(textBeforeSections(file, heads)).toBe("Note\n## Possible Use\nstill note");
    expect(extractSection(file, "Possible Use", heads)).toBe("use");
  });
});
