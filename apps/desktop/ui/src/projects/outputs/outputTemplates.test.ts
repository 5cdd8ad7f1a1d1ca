// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  BUILD_LOG_STRUCTURES,
  DROP_TEMPLATES,
  EMPTY_DROP_FORM,
  EMPTY_ENTRY_FORM,
  dropFromForm,
  entryFromForm,
  openedDropForm,
  openedEntryForm,
  readyCounts,
  switchedBody,
} from "./outputTemplates";

const template = (key: string) => BUILD_LOG_STRUCTURES.find((s) => s.key === key)!.template;

describe("build-log structures and drop templates", () => {
  it.each([
    ["an empty body takes the new template", "", "hypothesis", "decision", template("decision")],
    ["an untouched template is replaced", template("storyline"), "storyline", "decision", template("decision")],
    ["an edited body stays", `${template("storyline")} edited`, "storyline", "decision", `${template("storyline")} edited`],
    ["a switch to Other empties an untouched drop template", DROP_TEMPLATES[0].template, "use-this-when", "other", ""],
  ])("%s", (_, body, from, to, expected) => {
    const table = from === "use-this-when" ? DROP_TEMPLATES : BUILD_LOG_STRUCTURES;
    expect(switchedBody(table, body, from, to)).toBe(expected);
  });

  it("opens the entry form on Storyline for an empty log, else on the structure left", () => {
    expect(openedEntryForm(EMPTY_ENTRY_FORM, true)).toMatchObject({ structure: "storyline", body: template("storyline") });
    expect(openedEntryForm({ ...EMPTY_ENTRY_FORM, structure: "lesson", title: "kept", ready: true }, false)).toEqual({
      ...EMPTY_ENTRY_FORM,
      structure: "lesson",
      title: "kept",
      ready: true,
      body: template("lesson"),
    });
    expect(openedDropForm(EMPTY_DROP_FORM).body).toBe(DROP_TEMPLATES[0].template);
    expect(DROP_TEMPLATES.find((t) => t.key === "checklist")!.template).toContain("Checklist:\n[ ] \n[ ] \n[ ] \n");
  });

  it("saves an entry only with a title, leaving out a blank body and an unmarked candidate", () => {
    expect(entryFromForm({ ...EMPTY_ENTRY_FORM, title: "  " }, "2025-03-01")).toBeNull();
    expect(entryFromForm({ ...EMPTY_ENTRY_FORM, title: " Day one ", body: "  " }, "2025-03-01")).toEqual({
      date: "2025-03-01",
      title: "Day one",
      structure: "hypothesis",
      ready: false,
    });
    expect(entryFromForm({ title: "T", body: " B ", structure: "failure", ready: true, insightCandidate: true }, "2025-03-01")).toEqual({
      date: "2025-03-01",
      title: "T",
      body: "B",
      structure: "failure",
      ready: true,
      insightCandidate: true,
    });
  });

  it("saves a drop with version 1.0 when the version is blank", () => {
    expect(dropFromForm({ ...EMPTY_DROP_FORM, title: "" }, "2025-03-01", "d")).toBeNull();
    expect(dropFromForm({ ...EMPTY_DROP_FORM, title: " Kit ", version: "  ", url: " https://x.test/kit " }, "2025-03-01", "d")).toEqual({
      id: "d",
      date: "2025-03-01",
      title: "Kit",
      template: "use-this-when",
      url: "https://x.test/kit",
      version: "1.0",
      ready: false,
    });
    expect(readyCounts([{ ready: true }, { ready: false }, {}])).toEqual({ ready: 1, draft: 2 });
  });
});
