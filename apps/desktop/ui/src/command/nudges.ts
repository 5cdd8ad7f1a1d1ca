// The nudges of the command center: decisions that wait for today, in their fixed order.

import { FILED_BY_ID, type NoteFiles } from "../vault/formats/noteFiles";
import { noteLabel } from "../vault/formats/noteKinds";
import type { CalendarEntry } from "../vault/state/contentTypes";
import type { Project } from "../vault/formats/types";
import { todayIso, wholeDaysSince } from "../vault/state/dates";
import type { MocCandidate } from "../vault/state/stateFiles";
import type { Vault } from "../vault/state/vaultModel";
import type { VaultStoreState } from "../vault/store/storeTypes";
import { weeklyReviewDue } from "../vault/state/weeklyReviewDue";
import { shownDate } from "../widgets/shownDate";

/** How far ahead a draft still being written is nudged. */
export const DRAFT_NUDGE_HOURS = 72;

export type Nudge =
  | { kind: "moc"; key: string; text: string; candidate: MocCandidate }
  | { kind: "weekly-review"; key: string; text: string }
  | { kind: "sprint"; key: string; text: string; projects: Project[] }
  | { kind: "draft"; key: string; text: string; entry: CalendarEntry }
  | { kind: "revisit"; key: string; text: string; project: Project };

export type NudgeDismissals = Pick<
  VaultStoreState,
  "weeklyReviewDismissed" | "revisitDismissed" | "sprintDismissed" | "calNudgeDismissed"
>;

const dateOf = (value: unknown) => (typeof value === "string" ? value : "");

/** Active projects whose sprint ended before today without a review. */
export function overdueSprints(projects: readonly Project[], today: string): Project[] {
  return projects.filter((p) => {
    const end = dateOf(p.sprint?.endDate);
    return p.status === "active" && end !== "" && end < today && p.sprint?.reviewDone !== true;
  });
}

/** Paused projects whose revisit date is today or earlier. */
export function revisitsDue(projects: readonly Project[], today: string): Project[] {
  return projects.filter((p) => {
    const revisit = dateOf(p.pauseRevisit);
    return p.status === "paused" && revisit !== "" && revisit <= today;
  });
}

/** The nudges of the moment `now`; dates are written in `locale` (the user's own when not given). */
export function commandNudges(vault: Vault, dismissals: NudgeDismissals, now: number, files: NoteFiles = FILED_BY_ID, locale?: string): Nudge[] {
  const today = todayIso(now);
  const projectName = (project: Project) => noteLabel("project", project, files);
  const nudges: Nudge[] = [];

  for (const candidate of vault.moc_candidates) {
    nudges.push({
      kind: "moc",
      key: `moc:${candidate.id}`,
      text: `Thinking clustering around ${candidate.theme} — ${candidate.count} Connection Notes. MOC ready to confirm.`,
      candidate,
    });
  }

  const completedAt = vault.weeklyReview.completedAt;
  if (!dismissals.weeklyReviewDismissed && weeklyReviewDue(completedAt, now)) {
    const days = wholeDaysSince(completedAt, now);
    const since = days === null ? " — never completed." : ` — ${days}d since last review.`;
    nudges.push({ kind: "weekly-review", key: "weekly-review", text: `Weekly Review${since} Takes 20–30 min.` });
  }

  const sprints = overdueSprints(vault.projects, today).filter((p) => !dismissals.sprintDismissed.has(p.id));
  if (sprints.length === 1) {
    const text = `Sprint overdue on ${projectName(sprints[0])} — run sprint review to close it out.`;
    nudges.push({ kind: "sprint", key: "sprint", text, projects: sprints });
  } else if (sprints.length > 1) {
    nudges.push({ kind: "sprint", key: "sprint", text: `${sprints.length} sprints overdue — review each to close out.`, projects: sprints });
  }

  const horizon = todayIso(now + DRAFT_NUDGE_HOURS * 3_600_000);
  for (const entry of vault.content.calendar) {
    const date = dateOf(entry.date);
    if (entry.status !== "drafting" || date < today || date > horizon || dismissals.calNudgeDismissed.has(entry.id)) continue;
    const hook = typeof entry.hook === "string" && entry.hook !== "" ? entry.hook : "Untitled draft";
    nudges.push({ kind: "draft", key: `draft:${entry.id}`, text: `${hook} is still drafting — scheduled for ${shownDate(date, locale)}.`, entry });
  }

  if (!dismissals.revisitDismissed) {
    for (const project of revisitsDue(vault.projects, today)) {
      nudges.push({ kind: "revisit", key: `revisit:${project.id}`, text: `${projectName(project)} is On Hold — revisit date reached.`, project });
    }
  }
  return nudges;
}
