// Closing a one-week sprint: the rating, the tasks done, friction and lessons go into the past sprints, and the next
// sprint opens with the tasks left over.

import { asList } from "../../vault/formats/fields";
import type { Project, Sprint, SprintTask } from "../../vault/formats/types";
import { addDaysIso } from "../../vault/state/dates";

export type Rating = "hit" | "partial" | "miss";

export interface SprintReviewAnswers {
  rating: Rating;
  /** Ids of the tasks marked complete in the review. */
  marked: ReadonlySet<string>;
  friction: string;
  lessons: string;
  nextOutcome: string;
}

/** "Sprint W" and the number after the first "W" with digits in the title, plus one; else "Next Sprint". */
export function nextSprintTitle(title: string): string {
  const match = /W(\d+)/.exec(title);
  return match ? `Sprint W${Number(match[1]) + 1}` : "Next Sprint";
}

/** The project after the review: the sprint joins the past sprints and the next one starts today (a UTC date). */
export function reviewedProject(project: Project, answers: SprintReviewAnswers, today: string, newId: () => string): Project {
  const sprint = project.sprint;
  const tasks = asList<SprintTask>(sprint.tasks);
  const completedTask = (t: SprintTask) => t.done === true || answers.marked.has(t.id);
  const completed: Sprint = {
    ...sprint,
    reviewDone: true,
    status: "completed",
    outcomeRating: answers.rating,
    tasks: tasks.map((t) => ({ ...t, done: completedTask(t) })),
    weeklyReview: { shipped: "", blocked: answers.friction.trim(), changes: answers.lessons.trim() },
  };
  const next: Sprint = {
    id: newId(),
    title: nextSprintTitle(typeof sprint.title === "string" ? sprint.title : ""),
    outcome: answers.nextOutcome,
    progress: 0,
    tasks: tasks.filter((t) => !completedTask(t)).map((t) => ({ id: t.id, text: t.text, done: false })),
    drops: [],
    reviewDone: false,
    weeklyPlan: "",
    startDate: today,
    endDate: addDaysIso(today, 7),
    status: "active",
  };
  return { ...project, completedSprints: [...asList<Sprint>(project.completedSprints), completed], sprint: next };
}
