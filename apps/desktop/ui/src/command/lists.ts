// What the command center's lists show: urgent projects, recent insights, the incubator badge, the notes one action
// away, and the new entries of its three small lists.

import type { Insight, Project } from "../vault/formats/types";
import { addDaysIso, todayIso, wholeDaysSince } from "../vault/state/dates";
import type { IncubatorIdea, LearningTheme } from "../vault/state/stateFiles";

const SHOWN_INSIGHTS = 3;
const RECENT_DAYS = 7;
const INCUBATOR_DAYS = 30;
const ONE_ACTION_LIMIT = 3;

/** Active projects of priority urgent or high, urgent first, otherwise in store order. */
export function focusProjects(projects: readonly Project[]): Project[] {
  const active = projects.filter((p) => p.status === "active");
  return [...active.filter((p) => p.priority === "urgent"), ...active.filter((p) => p.priority === "high")];
}

/** The latest three insights by `updated`, from the last seven UTC days when any is that recent, else from all. */
export function recentWeekInsights(insights: readonly Insight[], now: number): Insight[] {
  const since = addDaysIso(todayIso(now), -RECENT_DAYS);
  const sorted = [...insights].sort((a, b) => (a.updated < b.updated ? 1 : a.updated > b.updated ? -1 : 0));
  const recent = sorted.filter((i) => typeof i.updated === "string" && i.updated >= since);
  return (recent.length > 0 ? recent : sorted).slice(0, SHOWN_INSIGHTS);
}

/** An incubator idea untouched for more than 30 whole days. */
export function incubatorNeedsAction(idea: IncubatorIdea, now: number): boolean {
  const days = wholeDaysSince(idea.lastTouched, now);
  return days !== null && days > INCUBATOR_DAYS;
}

/** Raw insights without links whose possible use is written: one connection away from moving on. */
export function oneActionAway(insights: readonly Insight[]): Insight[] {
  return insights
    .filter((i) => i.status === "raw" && !(Array.isArray(i.links) && i.links.length > 0))
    .filter((i) => typeof i.possibleUse === "string" && i.possibleUse.trim() !== "")
    .slice(0, ONE_ACTION_LIMIT);
}

export const newLearningTheme = (id: string, topic: string, now: number): LearningTheme => ({
  id,
  topic: topic.trim(),
  since: todayIso(now),
});

export const newIncubatorIdea = (id: string, text: string, now: number): IncubatorIdea => ({
  id,
  text: text.trim(),
  lastTouched: todayIso(now),
});
