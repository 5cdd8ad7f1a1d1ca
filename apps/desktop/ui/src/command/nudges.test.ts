// @vitest-environment node
import { describe, expect, it } from "vitest";
import { project, vaultWith } from "../shell/testing";
import { TEST_TIME_ZONES, inTimeZone } from "../testing/timeZone";
import type { CalendarEntry } from "../vault/state/contentTypes";
import { emptyContent } from "../vault/state/contentTypes";
import { defaultWeeklyReview } from "../vault/state/stateFiles";
import type { Vault } from "../vault/state/vaultModel";
import { commandNudges, type NudgeDismissals } from "./nudges";

const SATURDAY = Date.parse("2026-03-07T12:00:00.000Z");
const FRIDAY = Date.parse("2026-03-06T12:00:00.000Z");
const DAY = 86_400_000;

const none: NudgeDismissals = { weeklyReviewDismissed: false, revisitDismissed: false, sprintDismissed: new Set(), calNudgeDismissed: new Set() };

function texts(vault: Vault, now: number, dismissals: Partial<NudgeDismissals> = {}, zone = "UTC", locale = "en-US") {
  return inTimeZone(zone, () => commandNudges(vault, { ...none, ...dismissals }, now, undefined, locale).map((n) => n.text));
}

const reviewedAt = (now: number, daysAgo: number) =>
  vaultWith({ weeklyReview: { ...defaultWeeklyReview(), completedAt: new Date(now - daysAgo * DAY).toISOString() } });

const entry = (id: string, date: string, fields: Partial<CalendarEntry> = {}): CalendarEntry => ({
  id,
  date,
  channel: "",
  format: "",
  status: "drafting",
  linkedNotes: [],
  stream: "knowledge",
  entryType: "long-form",
  hook: `Hook ${id}`,
  ...fields,
});

describe("command center nudges", () => {
  it.each([
    ["Saturday, never completed", vaultWith({}), SATURDAY, {}, "UTC", ["Weekly Review — never completed. Takes 20–30 min."]],
    ["Saturday, 7 days after", reviewedAt(SATURDAY, 7), SATURDAY, {}, "UTC", ["Weekly Review — 7d since last review. Takes 20–30 min."]],
    ["Saturday, 6 days after", reviewedAt(SATURDAY, 6), SATURDAY, {}, "UTC", []],
    ["Friday, 7 days after", reviewedAt(FRIDAY, 7), FRIDAY, {}, "UTC", []],
    ["Friday in UTC, already Saturday in Auckland", reviewedAt(FRIDAY, 9), FRIDAY, {}, "Pacific/Auckland", ["Weekly Review — 9d since last review. Takes 20–30 min."]],
    ["Saturday in UTC, still Friday in Honolulu", vaultWith({}), Date.parse("2026-03-07T05:00:00.000Z"), {}, "Pacific/Honolulu", []],
    ["Saturday, dismissed", vaultWith({}), SATURDAY, { weeklyReviewDismissed: true }, "UTC", []],
  ])("weekly review: %s", (_name, vault, now, dismissals, zone, expected) => {
    expect(texts(vault, now, dismissals, zone)).toEqual(expected);
  });

  it("the weekly review nudge follows the local weekday in every zone", () => {
    // 2026-03-07T12:00Z is a Saturday or Sunday (Auckland) everywhere; 2026-03-05T12:00Z a Thursday or Friday.
    for (const zone of TEST_TIME_ZONES) {
      expect(`${zone} ${texts(vaultWith({}), SATURDAY, {}, zone).length}`).toBe(`${zone} 1`);
      expect(`${zone} ${texts(vaultWith({}), Date.parse("2026-03-05T12:00:00.000Z"), {}, zone).length}`).toBe(`${zone} 0`);
    }
  });

  const sprint = (id: string, endDate: string, fields: Partial<ReturnType<typeof project>> = {}, reviewDone = false) => {
    const p = project(id, "active", fields);
    return { ...p, title: `P${id}`, sprint: { ...p.sprint, endDate, reviewDone } };
  };

  it.each([
    ["ended yesterday without review", [sprint("1", "2026-03-06")], {}, ["Sprint overdue on P1 — run sprint review to close it out."]],
    ["ends today", [sprint("1", "2026-03-07")], {}, []],
    ["reviewed", [sprint("1", "2026-03-01", {}, true)], {}, []],
    ["paused", [{ ...sprint("1", "2026-03-01"), status: "paused" }], {}, []],
    ["no end date", [sprint("1", "")], {}, []],
    ["two overdue", [sprint("1", "2026-03-01"), sprint("2", "2026-03-05")], {}, ["2 sprints overdue — review each to close out."]],
    [
      "two overdue, one dismissed",
      [sprint("1", "2026-03-01"), sprint("2", "2026-03-05")],
      { sprintDismissed: new Set(["1"]) },
      ["Sprint overdue on P2 — run sprint review to close it out."],
    ],
  ])("sprints: %s", (_name, projects, dismissals, expected) => {
    const vault = vaultWith({ projects, weeklyReview: { ...defaultWeeklyReview(), completedAt: new Date(FRIDAY).toISOString() } });
    expect(texts(vault, SATURDAY, dismissals)).toEqual(expected);
  });

  it.each([
    ["now early in the UTC day", Date.parse("2026-03-07T00:30:00.000Z")],
    ["now late in the UTC day", Date.parse("2026-03-07T23:30:00.000Z")],
  ])("drafts: from today to the UTC date 72 hours ahead, %s", (_name, now) => {
    const calendar = [
      entry("yesterday", "2026-03-06"),
      entry("today", "2026-03-07"),
      entry("in3", "2026-03-10", { hook: "" }),
      entry("in4", "2026-03-11"),
      entry("idea", "2026-03-08", { status: "idea" }),
      entry("dismissed", "2026-03-08"),
    ];
    const vault = vaultWith({ content: { ...emptyContent(), calendar }, weeklyReview: { ...defaultWeeklyReview(), completedAt: new Date(now).toISOString() } });
    expect(texts(vault, now, { calNudgeDismissed: new Set(["dismissed"]) })).toEqual([
      "Hook today is still drafting — scheduled for Mar 7, 2026.",
      "Untitled draft is still drafting — scheduled for Mar 10, 2026.",
    ]);
    // The day as users of another locale write it.
    expect(texts(vault, now, { calNudgeDismissed: new Set(["dismissed"]) }, "UTC", "de-DE")).toEqual([
      "Hook today is still drafting — scheduled for 7. März 2026.",
      "Untitled draft is still drafting — scheduled for 10. März 2026.",
    ]);
  });

  it("revisits: paused projects whose revisit date is today or past, until dismissed", () => {
    const projects = [
      { ...project("a", "paused"), title: "Due", pauseRevisit: "2026-03-07" },
      { ...project("b", "paused"), title: "Later", pauseRevisit: "2026-03-08" },
      { ...project("c", "paused"), title: "No date", pauseRevisit: "" },
      { ...sprint("d", "2026-04-01"), title: "Active", pauseRevisit: "2026-03-01" },
    ];
    const vault = vaultWith({ projects, weeklyReview: { ...defaultWeeklyReview(), completedAt: new Date(FRIDAY).toISOString() } });
    expect(texts(vault, SATURDAY)).toEqual(["Due is On Hold — revisit date reached."]);
    expect(texts(vault, SATURDAY, { revisitDismissed: true })).toEqual([]);
  });

  it("come in their fixed order: maps of content, review, sprints, drafts, revisits", () => {
    const vault = vaultWith({
      moc_candidates: [{ id: "m", theme: "deep work", count: 3, notes: [] }],
      projects: [sprint("1", "2026-03-01"), { ...project("p", "paused"), pauseRevisit: "2026-03-01" }],
      content: { ...emptyContent(), calendar: [entry("e", "2026-03-08")] },
    });
    const kinds = inTimeZone("UTC", () => commandNudges(vault, none, SATURDAY).map((n) => n.kind));
    expect(kinds).toEqual(["moc", "weekly-review", "sprint", "draft", "revisit"]);
    expect(texts(vault, SATURDAY)[0]).toBe("Thinking clustering around deep work — 3 Connection Notes. MOC ready to confirm.");
  });
});
