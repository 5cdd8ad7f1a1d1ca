import { describe, expect, it } from "vitest";
import type { CalendarEntry } from "../vault/state/contentTypes";
import { CONTENT_STATUSES, STATUS_CYCLE, editorTypeBadge, longTypeBadge, nextStatus, shortTypeBadge } from "./statuses";

const entry = (stream: string, entryType: string) => ({ stream, entryType }) as CalendarEntry;

describe("content statuses", () => {
  it("lists the statuses in legend order and cycles through four of them", () => {
    expect(CONTENT_STATUSES.map((s) => `${s.icon} ${s.label}`)).toEqual(["● Ready", "● Drafting", "● Stuck", "● Idea", "✓ Published"]);
    expect(STATUS_CYCLE).toEqual(["idea", "drafting", "ready", "stuck"]);
  });

  it.each([
    ["idea", "drafting"],
    ["drafting", "ready"],
    ["ready", "stuck"],
    ["stuck", "idea"],
    ["published", "idea"],
    ["something else", "idea"],
  ])("advances %s to %s", (from, to) => {
    expect(nextStatus(from)).toBe(to);
  });

  it.each([
    // stream, type, long badge, short badge, editor badge
    ["knowledge", "long-form", "Long-form", "LF", "Long-form"],
    ["knowledge", "short-form", "Short-form", "SF", "Short-form"],
    ["project", "build-log", "Build Log", "BL", "Build Log"],
    ["project", "drop", "Drop", "DROP", "Drop"],
    ["project", "essay", "project", "P", "Drop"],
    ["knowledge", "", "knowledge", "K", "Drop"],
    ["", "long-form", null, null, null],
  ])("a %s entry of type %j has the badges %j, %j and %j", (stream, type, long, short, editor) => {
    const e = entry(stream, type);
    expect([longTypeBadge(e), shortTypeBadge(e), editorTypeBadge(e)]).toEqual([long, short, editor]);
  });
});
