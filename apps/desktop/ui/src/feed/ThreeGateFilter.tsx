// The three-question check in front of every new insight note: as a modal over the window, or embedded in a panel.

import { useState } from "react";
import type { GateResult } from "../vault/store/storeTypes";
import { GATE_QUESTIONS, UNANSWERED, gateVerdict, type GateAnswers } from "./gate";
import "../notes/notes.css";
import "./feed.css";

export interface ThreeGateFilterProps {
  onClose: () => void;
  onComplete: (result: GateResult) => void;
  confirmLabel?: string;
  embedded?: boolean;
}

export function ThreeGateFilter({ onClose, onComplete, confirmLabel = "Save Note", embedded = false }: ThreeGateFilterProps) {
  const [answers, setAnswers] = useState<GateAnswers>(UNANSWERED);
  const verdict = gateVerdict(answers);

  const answer = (index: number, value: boolean) => setAnswers((current) => current.map((a, i) => (i === index ? value : a)));

  const confirm = () => {
    if (!verdict.result) return;
    onComplete(verdict.result);
    onClose();
  };

  const panel = (
    <div
      className={`gate${embedded ? " gate--embedded" : " gate--modal velmora-modal"}`}
      role={embedded ? "group" : "dialog"}
      aria-label="Three-Gate Filter"
      data-testid="three-gate-filter"
      onMouseDown={(e) => e.stopPropagation()}
    >
      <div className="gate-title">Three-Gate Filter</div>
      <div className="gate-question-lead">Is this insight worth keeping?</div>
      <ol className="gate-questions">
        {GATE_QUESTIONS.map((question, i) => {
          const value = answers[i];
          const disc = value === true ? " gate-disc--yes" : value === false ? " gate-disc--no" : "";
          return (
            <li key={question} className="gate-question" data-answer={value === null ? "none" : value ? "yes" : "no"}>
              <span className={`gate-disc${disc}`}>{i + 1}</span>
              <span className="gate-question-text">{question}</span>
              <span className="gate-answers">
                <button type="button" className={`gate-answer${value === true ? " gate-answer--on" : ""}`} onClick={() => answer(i, true)}>
                  Yes
                </button>
                <button type="button" className={`gate-answer${value === false ? " gate-answer--on" : ""}`} onClick={() => answer(i, false)}>
                  No
                </button>
              </span>
            </li>
          );
        })}
      </ol>
      {verdict.shown && (
        <div className={`gate-verdict${verdict.strong ? " gate-verdict--strong" : ""}`} data-testid="gate-verdict">
          <strong>
            {verdict.yes}/3 — {verdict.text}
          </strong>
        </div>
      )}
      <div className="gate-actions">
        <button type="button" className="k-btn k-btn--ghost" onClick={onClose}>
          Cancel / Skip
        </button>
        <button type="button" className="k-btn k-btn--knowledge" disabled={!verdict.canConfirm} onClick={confirm}>
          {confirmLabel}
        </button>
      </div>
    </div>
  );

  if (embedded) return panel;
  return (
    <div className="gate-overlay velmora-fade" onMouseDown={onClose}>
      {panel}
    </div>
  );
}

export default ThreeGateFilter;
