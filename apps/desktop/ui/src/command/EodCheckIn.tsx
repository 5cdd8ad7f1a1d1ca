// The end-of-day check-in: the verdict on the day's outcome and three short notes, stored in the day record and,
// when anything was written, sent to the feed.

import { ChevronDown, ChevronRight } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import type { OutcomeVerdict } from "../vault/state/stateFiles";
import { useVault } from "../vault/store/VaultProvider";
import { clock } from "../clock/clock";
import { CHECK_IN_FIELDS, EMPTY_CHECK_IN, FOLD_AFTER_LOG_MS, VERDICTS, checkInDue, type CheckInTexts } from "./eodCheckIn";

export function EodCheckIn() {
  const { vault, logEodCheckIn } = useVault();
  const [open, setOpen] = useState(false);
  const [texts, setTexts] = useState<CheckInTexts>(EMPTY_CHECK_IN);
  const [verdict, setVerdict] = useState<OutcomeVerdict | null>(null);
  // Logged once in this view (the badge goes), and nothing changed since the last log (the button rests).
  const [loggedInView, setLoggedInView] = useState(false);
  const [justLogged, setJustLogged] = useState(false);
  const foldTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(() => () => {
    if (foldTimer.current) clearTimeout(foldTimer.current);
  }, []);

  const due = checkInDue(clock.date(), loggedInView);
  const written = Object.values(texts).some((t) => t.trim() !== "");
  const outcome = vault.today.primaryOutcome;

  const log = () => {
    logEodCheckIn({ outcomeMet: verdict, ...texts });
    setLoggedInView(true);
    setJustLogged(true);
    setTexts(EMPTY_CHECK_IN);
    setVerdict(null);
    if (foldTimer.current) clearTimeout(foldTimer.current);
    foldTimer.current = setTimeout(() => setOpen(false), FOLD_AFTER_LOG_MS);
  };

  return (
    <section className={`cc-card cc-eod${due ? " cc-eod--due" : ""}`} data-testid="eod-check-in">
      <button type="button" className="cc-fold-header" aria-expanded={open} onClick={() => setOpen(!open)}>
        {open ? <ChevronDown size={14} aria-hidden="true" /> : <ChevronRight size={14} aria-hidden="true" />}
        <span className="cc-fold-title">End-of-Day Check-In</span>
        <span className="cc-fold-meta">~5 min</span>
        {due && <span className="cc-badge cc-badge--now">NOW</span>}
      </button>
      {open && (
        <div className="cc-eod-body velmora-slide-down">
          <div className="cc-eod-question">
            Did you hit your Primary Outcome?
            {outcome && <span className="cc-eod-outcome"> — {outcome}</span>}
          </div>
          <div className="cc-verdicts" role="group" aria-label="Outcome">
            {VERDICTS.map((v) => (
              <button
                type="button"
                key={v.value}
                className={`cc-verdict cc-verdict--${v.value}${verdict === v.value ? " cc-verdict--on" : ""}`}
                aria-pressed={verdict === v.value}
                onClick={() => {
                  setVerdict(verdict === v.value ? null : v.value);
                  setJustLogged(false);
                }}
              >
                {v.label}
              </button>
            ))}
          </div>
          {CHECK_IN_FIELDS.map((field) => (
            <label key={field.key} className="cc-eod-field">
              <span>{field.label}</span>
              <textarea
                rows={2}
                name={field.key}
                placeholder={field.placeholder}
                value={texts[field.key]}
                onChange={(e) => {
                  setTexts({ ...texts, [field.key]: e.target.value });
                  setJustLogged(false);
                }}
              />
            </label>
          ))}
          <div className="cc-eod-actions">
            <button type="button" className="cc-nudge-primary" disabled={justLogged} onClick={log}>
              {justLogged ? "✓ Logged" : "Log Check-In"}
            </button>
            {written && !justLogged && <span className="cc-eod-note">EOD entry will be saved to Feed.</span>}
          </div>
        </div>
      )}
    </section>
  );
}
