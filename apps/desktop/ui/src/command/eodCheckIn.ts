// The end-of-day check-in's fixed parts.

import type { OutcomeVerdict } from "../vault/state/stateFiles";

/** From this local hour the check-in is due. */
export const CHECK_IN_HOUR = 16;
/** The panel folds this long after a check-in is logged. */
export const FOLD_AFTER_LOG_MS = 800;

export const VERDICTS: readonly { value: OutcomeVerdict; label: string }[] = [
  { value: "hit", label: "Hit" },
  { value: "partial", label: "Partial" },
  { value: "miss", label: "Miss" },
];

export const CHECK_IN_FIELDS = [
  { key: "moved", label: "What moved forward today?", placeholder: "What actually got done or shifted…" },
  { key: "learned", label: "One thing learned or realized:", placeholder: "One insight, observation, or lesson…" },
  { key: "improve", label: "Anything to improve tomorrow?", placeholder: "One thing to do differently…" },
] as const;

export type CheckInTexts = Record<(typeof CHECK_IN_FIELDS)[number]["key"], string>;

export const EMPTY_CHECK_IN: CheckInTexts = { moved: "", learned: "", improve: "" };

/** The badge "NOW" shows from 16:00 local time until a check-in is logged in the open view. */
export const checkInDue = (now: Date, logged: boolean) => !logged && now.getHours() >= CHECK_IN_HOUR;
