// The three questions in front of every new insight note, and what a set of answers means.

import type { GateResult } from "../vault/store/storeTypes";

export const GATE_QUESTIONS = [
  "Does this connect to something you're actively working on or genuinely care about?",
  "Does this challenge a belief, clarify a concept, spark a question, or suggest an action?",
  "Can you imagine linking this to at least one other note?",
] as const;

/** One answer per question: true for Yes, false for No, null while unanswered. */
export type GateAnswers = readonly (boolean | null)[];

export const UNANSWERED: GateAnswers = [null, null, null];

const VERDICTS = [
  "Low signal — cannot create this insight.",
  "Weak signal. Convert only if the one connection is strong.",
  "Solid. Worth converting and developing further.",
  "Strong signal — this is insight-grade material.",
] as const;

export interface GateVerdict {
  yes: number;
  /** The verdict box shows once any answer is Yes or all three are answered. */
  shown: boolean;
  text: string;
  /** Three Yes answers: the box takes the knowledge accent instead of amber. */
  strong: boolean;
  canConfirm: boolean;
  /** What confirming hands back; null while confirming is not allowed. */
  result: GateResult | null;
}

export function gateVerdict(answers: GateAnswers): GateVerdict {
  const yes = answers.filter((a) => a === true).length;
  const complete = answers.every((a) => a !== null);
  const canConfirm = complete && yes >= 1;
  return {
    yes,
    shown: yes > 0 || complete,
    text: VERDICTS[yes],
    strong: yes === 3,
    canConfirm,
    result: canConfirm ? { result: yes === 3 ? "pass" : "reconsider", gates: answers.map((a) => a === true) } : null,
  };
}
