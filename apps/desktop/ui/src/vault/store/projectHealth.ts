// The health of an active project, from how long it has been idle and whether its sprint is overdue.

import type { Project } from "../formats/types";
import { wholeDaysSince } from "../state/dates";
import { clock } from "../../clock/clock";

/**
 * "red" when idle more than 14 days or overdue more than 7, "amber" when idle more than 7 days or overdue at all,
 * else "green". A hand-edited project without a build log or a sprint counts them as empty.
 */
export function deriveProjectHealth(project: Project, today: string, now = clock.now()): "green" | "amber" | "red" {
  const buildLog = Array.isArray(project.buildLog) ? project.buildLog : [];
  let reference = "";
  for (const entry of buildLog) {
    const date = typeof entry?.date === "string" ? entry.date : "";
    if (date > reference) reference = date;
  }
  if (!reference) reference = typeof project.startDate === "string" && project.startDate ? project.startDate : today;
  // A reference date that cannot be read counts like a missing one: from today.
  const idle = wholeDaysSince(reference, now) ?? 0;
  const sprint = project.sprint && typeof project.sprint === "object" ? project.sprint : null;
  const endDate = typeof sprint?.endDate === "string" ? sprint.endDate : "";
  const overdue = endDate !== "" && endDate < today && sprint?.reviewDone !== true;
  const overdueDays = overdue ? (wholeDaysSince(endDate, now) ?? 0) : 0;
  if (idle > 14 || overdueDays > 7) return "red";
  if (idle > 7 || overdue) return "amber";
  return "green";
}
