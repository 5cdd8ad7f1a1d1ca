// The nudges as banners, each with the buttons that settle it.

import type { ReactNode } from "react";
import type { ActiveNote } from "../vault/store/storeTypes";
import { useVault } from "../vault/store/VaultProvider";
import { clock } from "../clock/clock";
import { commandNudges, type Nudge } from "./nudges";

const asNote = (item: { id: string }) => item as unknown as ActiveNote;

export function NudgeList() {
  const store = useVault();
  const { vault, navigate } = store;
  const nudges = commandNudges(vault, store, clock.now(), store.noteFiles);
  if (nudges.length === 0) return null;

  const buttons = (nudge: Nudge): ReactNode => {
    const button = (label: string, onClick: () => void, options: { primary?: boolean; aria?: string } = {}) => (
      <button
        type="button"
        key={label}
        className={options.primary ? "cc-nudge-primary" : "cc-nudge-secondary"}
        aria-label={options.aria}
        onClick={onClick}
      >
        {label}
      </button>
    );
    const addTo = (set: ReadonlySet<string>, ids: string[]) => new Set([...set, ...ids]);
    switch (nudge.kind) {
      case "moc":
        return [
          button("Confirm MOC", () => store.confirmMoc(nudge.candidate.id), { primary: true }),
          button("Dismiss", () => store.dismissMocCandidate(nudge.candidate.id)),
        ];
      case "weekly-review":
        return [
          button("Start Review", () => navigate("weekly-review"), { primary: true }),
          button("Dismiss", () => store.setWeeklyReviewDismissed(true)),
        ];
      case "sprint": {
        const ids = nudge.projects.map((p) => p.id);
        return nudge.projects.length === 1
          ? [
              button("Review Sprint", () => navigate("project", asNote(nudge.projects[0])), { primary: true }),
              button("Dismiss", () => store.setSprintDismissed(addTo(store.sprintDismissed, ids))),
            ]
          : [
              button("View Projects", () => navigate("project", asNote(nudge.projects[0])), { primary: true }),
              button("Dismiss all", () => store.setSprintDismissed(addTo(store.sprintDismissed, ids))),
            ];
      }
      case "draft":
        return [
          button("Open Draft", () => navigate("content-editor", asNote(nudge.entry)), { primary: true }),
          button("Dismiss", () => store.setCalNudgeDismissed(addTo(store.calNudgeDismissed, [nudge.entry.id]))),
        ];
      case "revisit":
        return [
          button("Review", () => navigate("project", asNote(nudge.project)), { primary: true }),
          button("Dismiss all", () => store.setRevisitDismissed(true), { aria: "Dismiss revisit reminders" }),
        ];
    }
  };

  return (
    <div className="cc-nudges">
      {nudges.map((nudge) => (
        <div key={nudge.key} className={`cc-nudge cc-nudge--${nudge.kind}`} data-nudge={nudge.key}>
          <span className="cc-nudge-text">{nudge.text}</span>
          <span className="cc-nudge-actions">{buttons(nudge)}</span>
        </div>
      ))}
    </div>
  );
}
