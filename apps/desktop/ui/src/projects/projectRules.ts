// The project dashboard's fixed tables and limits: priorities, next actions (ten at most), sprint
// tasks (five at most), sprint progress and the day's task counter that ticking a task moves.

import type { Area, Project, SprintTask } from "../vault/formats/types";
import { asText } from "../vault/formats/fields";
import type { Kpi } from "../vault/state/stateFiles";

export interface Priority {
  value: "urgent" | "high" | "medium" | "low";
  label: string;
  color: string;
}

export const PRIORITIES: readonly Priority[] = [
  { value: "urgent", label: "Urgent", color: "var(--coral)" },
  { value: "high", label: "High", color: "var(--amber)" },
  { value: "medium", label: "Medium", color: "var(--accent-project)" },
  { value: "low", label: "Low", color: "var(--text-3)" },
];

/** The priority of the table; a missing or unknown value is Medium. */
export function priorityOf(value: unknown): Priority {
  return PRIORITIES.find((p) => p.value === value) ?? PRIORITIES[2];
}

export const MAX_NEXT_ACTIONS = 10;
export const MAX_SPRINT_TASKS = 5;

/** The actions with the trimmed text appended; null when it is blank or ten actions exist. */
export function withNextAction(actions: readonly string[], text: string): string[] | null {
  const trimmed = text.trim();
  if (!trimmed || actions.length >= MAX_NEXT_ACTIONS) return null;
  return [...actions, trimmed];
}

/** The tasks with a new open task appended; null when the text is blank or five tasks exist. */
export function withSprintTask(tasks: readonly SprintTask[], text: string, id: string): SprintTask[] | null {
  const trimmed = text.trim();
  if (!trimmed || tasks.length >= MAX_SPRINT_TASKS) return null;
  return [...tasks, { id, text: trimmed, done: false }];
}

export interface Progress {
  done: number;
  total: number;
  percent: number;
}

/** Done tasks of all tasks, and the percent to the nearest whole number (0 without tasks). */
export function progressOf(tasks: readonly SprintTask[]): Progress {
  const total = tasks.length;
  const done = tasks.filter((t) => t?.done === true).length;
  return { done, total, percent: total === 0 ? 0 : Math.round((done * 100) / total) };
}

/** Today's counters after a task became done (one more) or not done (one fewer, never below zero). */
export function kpiAfterTick(kpi: Partial<Kpi> | undefined, nowDone: boolean): Kpi {
  const counters = { tasks: 0, focusMin: 0, notesProcessed: 0, insights: 0, ...(kpi ?? {}) } as Kpi;
  const tasks = typeof counters.tasks === "number" ? counters.tasks : 0;
  return { ...counters, tasks: Math.max(0, tasks + (nowDone ? 1 : -1)) };
}

/**
 * The area a project belongs to, as shown: the wizard stores the area's name, while the starter project holds the
 * area's id, which shows as that area's name. The file keeps what it holds.
 */
export function areaLabel(project: Project, areas: readonly Area[]): string {
  const area = asText(project.area);
  return areas.find((a) => a.id === area)?.name ?? area;
}
