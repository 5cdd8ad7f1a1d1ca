// The day's one outcome: edited as a draft and stored only by locking it, which holds until the day rolls over.

import { Pencil } from "lucide-react";
import { useEffect, useState } from "react";
import { useVault } from "../vault/store/VaultProvider";

export function PrimaryOutcome() {
  const { vault, outcomeLocked, lockOutcome } = useVault();
  const stored = vault.today.primaryOutcome ?? "";
  const [draft, setDraft] = useState(stored);
  const [editing, setEditing] = useState(false);
  const [confirming, setConfirming] = useState(false);

  useEffect(() => setDraft(stored), [stored]);

  const leave = () => {
    setEditing(false);
    setConfirming(false);
  };
  const shown = draft || stored;
  const nextWeek = vault.weeklyReview.nextWeekOutcome;

  return (
    <div className="cc-outcome" data-testid="primary-outcome">
      <div className="cc-label">
        PRIMARY OUTCOME — one thing that makes today a win
        {outcomeLocked && <span className="cc-locked">LOCKED</span>}
      </div>
      <div className="cc-outcome-row">
        {editing ? (
          <input
            className="cc-outcome-input"
            autoFocus
            value={draft}
            aria-label="Primary outcome"
            onChange={(e) => setDraft(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Escape") leave();
            }}
          />
        ) : (
          <div className={`cc-outcome-text${shown ? "" : " cc-outcome-text--empty"}`}>{shown || "Set your primary outcome for today…"}</div>
        )}
        {!outcomeLocked &&
          (editing ? (
            <button type="button" className="cc-small-button" onClick={() => setConfirming(true)}>
              Lock ↓
            </button>
          ) : (
            <button type="button" className="cc-small-button" onClick={() => setEditing(true)}>
              <Pencil size={12} aria-hidden="true" /> Edit
            </button>
          ))}
      </div>
      {confirming && (
        <div className="cc-confirm velmora-slide-down">
          <span>Lock for today?</span>
          <button
            type="button"
            className="cc-nudge-primary"
            onClick={() => {
              lockOutcome(draft);
              leave();
            }}
          >
            Yes, lock
          </button>
          <button type="button" className="cc-nudge-secondary" onClick={() => setConfirming(false)}>
            Cancel
          </button>
        </div>
      )}
      {nextWeek && (
        <div className="cc-this-week" data-testid="this-week">
          <span className="cc-this-week-label">This week:</span> {nextWeek}
        </div>
      )}
    </div>
  );
}
