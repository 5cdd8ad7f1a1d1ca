// The project-review step: the warnings of a project card and the two answers to a paused project's revisit date.

import type { Idea, Project, Spark } from "../vault/formats/types";
import { addDaysIso, todayIso } from "../vault/state/dates";

/** Warning chips of an active project's card, in their fixed order. */
export function projectWarnings(project: Project, today: string): string[] {
  const chips: string[] = [];
  const tasks = Array.isArray(project.sprint?.tasks) ? project.sprint.tasks : [];
  const progress = typeof project.sprint?.progress === "number" ? project.sprint.progress : 0;
  const end = typeof project.sprint?.endDate === "string" ? project.sprint.endDate : "";
  const deadline = typeof project.deadline === "string" ? project.deadline : "";
  if (!Array.isArray(project.nextActions) || project.nextActions.length === 0) chips.push("No next actions");
  if (tasks.length === 0) chips.push("No sprint tasks");
  if (progress === 0 && tasks.length > 0) chips.push("No tasks completed");
  if (end !== "" && end < today && project.sprint?.reviewDone !== true) chips.push("Sprint overdue");
  if (deadline !== "" && deadline < today) chips.push("Deadline passed");
  return chips;
}

/** The project active again, its pause reason and revisit date gone. */
export function reactivated(project: Project): Project {
  const { pauseRevisit: _revisit, pauseReason: _reason, ...rest } = project;
  return { ...rest, status: "active" } as Project;
}

/** The project with its revisit date a week after today (UTC, as revisit dates are compared). */
export function snoozed(project: Project, now: number): Project {
  return { ...project, pauseRevisit: addDaysIso(todayIso(now), 7) };
}

/** A new idea seed carrying a spark's title. */
export function ideaFromSpark(spark: Spark, id: string, now: number): Idea {
  const title = typeof spark.title === "string" ? spark.title : "";
  return {
    id,
    title,
    type: "idea",
    body: "",
    context: `Promoted from spark: ${title}`,
    pipelineStage: "idea_seed",
    formatTarget: "none",
    sourceConnections: [],
    possibleOutputs: [],
    created: todayIso(now),
    status: "raw",
    tags: [],
  };
}
