// The start wizard's three filters: a proof of completion specific enough to point at, a deadline four to eight
// weeks away, and the area the project belongs to.

import { firstChars } from "../../vault/io/paths";
import { WEEK_MS, addDaysIso, todayIso } from "../../vault/state/dates";
import type { NewProjectFields } from "../../vault/store/actions/projectActions";

/** Trimmed characters a proof needs before the wizard moves on. */
export const PROOF_MIN = 20;

export type Meaningful = "yes" | "notsure" | null;

export interface StartSmartAnswers {
  meaningful: Meaningful;
  proof: string;
  deadline: string;
  area: string;
  title: string;
}

export const EMPTY_ANSWERS: StartSmartAnswers = { meaningful: null, proof: "", deadline: "", area: "", title: "" };

/** The title the proof suggests while the name field is untouched. */
export function autoTitle(proof: string): string {
  return firstChars(proof, 60);
}

/** The line under the proof: ready, or the trimmed length against the minimum. */
export function proofStatus(proof: string): { ok: boolean; text: string; short: boolean } {
  const length = Array.from(proof.trim()).length;
  if (length >= PROOF_MIN) return { ok: true, text: "✓ Specific enough to proceed", short: false };
  return { ok: false, text: `${length}/${PROOF_MIN} characters minimum`, short: length > 0 };
}

/** The earliest deadline the date field offers: the UTC date a week from now. */
export function earliestDeadline(now: number): string {
  return addDaysIso(todayIso(now), 7);
}

/** Weeks from now to the deadline at 00:00 UTC, to the nearest whole week. */
export function weeksUntil(deadline: string, now: number): number {
  return Math.round((Date.parse(`${deadline}T00:00:00.000Z`) - now) / WEEK_MS) || 0;
}

/** "That’s 3 weeks from today." */
export function weeksLine(weeks: number): string {
  return `That’s ${weeks} week${weeks === 1 ? "" : "s"} from today.`;
}

/** What the step (0 to 3) still waits for, said beside its disabled forward button; null once it may go on. */
export function stepWaitsFor(step: number, answers: StartSmartAnswers): string | null {
  if (stepComplete(step, answers)) return null;
  switch (step) {
    case 0:
      return "Choose an answer to go on.";
    case 1:
      return `Describe the proof in at least ${PROOF_MIN} characters to go on.`;
    case 2:
      return "Pick a deadline to go on.";
    default:
      return "Pick an area, or No area, to create the project.";
  }
}

/** Whether the step (0 to 3) is answered well enough to go on. */
export function stepComplete(step: number, answers: StartSmartAnswers): boolean {
  switch (step) {
    case 0:
      return answers.meaningful !== null;
    case 1:
      return proofStatus(answers.proof).ok;
    case 2:
      return answers.deadline !== "";
    default:
      return answers.area.trim() !== "";
  }
}

/** What "Create Project" hands to the store. */
export function newProjectFields(answers: StartSmartAnswers): NewProjectFields {
  const fields: NewProjectFields = {
    proof: answers.proof,
    area: answers.area,
    deadline: answers.deadline,
    title: answers.title || autoTitle(answers.proof),
  };
  if (answers.meaningful === "notsure") fields.startSmartWarning = "meaningful";
  return fields;
}
