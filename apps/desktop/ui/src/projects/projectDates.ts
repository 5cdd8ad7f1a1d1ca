// The calendar of a project: the eight-week deadline cap, extending the deadline, and pausing and resuming, which
// shift the deadline by the days spent on hold. Dates are YYYY-MM-DD texts and compare as texts; every day shift is
// calendar arithmetic on those texts, so no time zone can move a result by a day.

import type { Project } from "../vault/formats/types";
import { DAY_MS, addDaysIso, isIsoDate } from "../vault/state/dates";

/** A project may run at most eight weeks from its start. */
export const MAX_PROJECT_DAYS = 56;

/** A stored date field as text; anything that is not a date counts as empty. */
export function dateField(value: unknown): string {
  return isIsoDate(value) ? value : "";
}

function localNoon(date: string): number {
  const [year, month, day] = date.split("-").map(Number);
  const at = new Date(year, month - 1, day, 12);
  at.setFullYear(year);
  return at.getTime();
}

/** Days from `a` to `b`, each taken at 12:00 local time, to the nearest whole day; 0 when either is no date. */
export function daysBetween(a: string, b: string): number {
  if (!isIsoDate(a) || !isIsoDate(b)) return 0;
  return Math.round((localNoon(b) - localNoon(a)) / DAY_MS);
}

/** Eight weeks after the start; null for a project without a start date (it has no cap). */
export function deadlineCap(project: Pick<Project, "startDate">): string | null {
  const start = dateField(project.startDate);
  return start ? addDaysIso(start, MAX_PROJECT_DAYS) : null;
}

/** An active project with a start and a deadline earlier than its cap can move its deadline later. */
export function canExtend(project: Project): boolean {
  const cap = deadlineCap(project);
  const deadline = dateField(project.deadline);
  return project.status === "active" && cap !== null && deadline !== "" && deadline < cap;
}

/** The deadline sits at (or past) the cap. */
export function atMaxDeadline(project: Project): boolean {
  const cap = deadlineCap(project);
  return cap !== null && dateField(project.deadline) !== "" && dateField(project.deadline) >= cap;
}

/** Whether a date picked in the extension field moves the deadline: later than now, never past the cap. */
export function acceptsExtension(project: Project, picked: string): boolean {
  const cap = deadlineCap(project);
  const deadline = dateField(project.deadline);
  return cap !== null && isIsoDate(picked) && picked > deadline && picked <= cap;
}

/** Whole days on hold up to `today` (local dates), never negative; 0 when not paused. */
export function pausedDays(project: Project, today: string): number {
  const pausedAt = dateField(project.pausedAt);
  return pausedAt ? Math.max(0, daysBetween(pausedAt, today)) : 0;
}

/** The deadline after a shift of `days`, pulled back to the cap; `capped` when the cap cut it. No deadline stays none. */
export function shiftedDeadline(project: Project, days: number): { deadline: string; capped: boolean } {
  const deadline = dateField(project.deadline);
  if (!deadline) return { deadline: typeof project.deadline === "string" ? project.deadline : "", capped: false };
  const shifted = addDaysIso(deadline, days);
  const cap = deadlineCap(project);
  return cap !== null && shifted > cap ? { deadline: cap, capped: true } : { deadline: shifted, capped: false };
}

/** The project put on hold today (a local date). */
export function pausedProject(project: Project, today: string): Project {
  return { ...project, status: "paused", pausedAt: today };
}

/**
 * The project active again: the days on hold since `pausedAt` (or none when it is missing) are added to
 * `totalPausedDays` and to the deadline, which never passes the cap; `pausedAt` goes.
 */
export function resumedProject(project: Project, today: string): Project {
  const days = pausedDays(project, today);
  const previous = typeof project.totalPausedDays === "number" ? project.totalPausedDays : 0;
  const { pausedAt: _pausedAt, ...rest } = project;
  void _pausedAt;
  return { ...rest, status: "active", totalPausedDays: previous + days, deadline: shiftedDeadline(project, days).deadline };
}
