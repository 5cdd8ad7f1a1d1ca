// The view "new-project": a project starts only after three filters (meaningful, visible, finishable) and the
// choice of its area.

import { asText } from "../../vault/formats/fields";
import { useState } from "react";
import { clock } from "../../clock/clock";
import type { ShellViewProps } from "../../navigation/shellViewProps";
import { useVault } from "../../vault/store/VaultProvider";
import { healthColour } from "../../theme/healthColours";
import {
  EMPTY_ANSWERS,
  type StartSmartAnswers,
  autoTitle,
  earliestDeadline,
  newProjectFields,
  proofStatus,
  stepComplete,
  stepWaitsFor,
  weeksLine,
  weeksUntil,
} from "./startSmart";
import { StepBars, WizardFooter, useEnterForward } from "./WizardParts";
import { DateField } from "../../widgets/DateField";

const STEPS = ["Meaningful?", "Visible?", "Finishable?", "Final Setup"];

export function StartSmartWizard({ onComplete, onClose }: Pick<ShellViewProps, "onComplete" | "onClose">) {
  const { vault } = useVault();
  const [step, setStep] = useState(0);
  const [answers, setAnswers] = useState<StartSmartAnswers>(EMPTY_ANSWERS);
  const [titleEdited, setTitleEdited] = useState(false);
  const complete = stepComplete(step, answers);
  const last = step === STEPS.length - 1;

  const forward = () => {
    if (!complete) return;
    if (last) onComplete(newProjectFields(answers));
    else setStep(step + 1);
  };
  useEnterForward(complete, forward);

  const set = (part: Partial<StartSmartAnswers>) => setAnswers((a) => ({ ...a, ...part }));
  const setProof = (proof: string) => setAnswers((a) => ({ ...a, proof, title: titleEdited ? a.title : autoTitle(proof) }));

  return (
    <div className="wz-screen velmora-fade" onMouseDown={onClose} data-testid="start-smart">
      <div className="wz-card velmora-modal" role="dialog" aria-label="New Project · Start Smart" onMouseDown={(e) => e.stopPropagation()}>
        <header className="wz-header">
          <div className="wz-kicker">New Project · Start Smart</div>
          <h2 className="wz-step-name">{STEPS[step]}</h2>
          <StepBars count={4} current={step} color="var(--accent-command)" />
          <div className="wz-muted">
            Step {step + 1} of {STEPS.length}
          </div>
        </header>
        <div className="wz-body">
          {step === 0 && <MeaningfulStep value={answers.meaningful} onChoose={(meaningful) => set({ meaningful })} />}
          {step === 1 && <VisibleStep proof={answers.proof} onChange={setProof} />}
          {step === 2 && <FinishableStep proof={answers.proof} deadline={answers.deadline} onChange={(deadline) => set({ deadline })} />}
          {step === 3 && (
            <div className="wz-stack">
              <p className="wz-question">Which area does this belong to?</p>
              <p className="wz-muted">Confirm the area and project name. After creating, link relevant knowledge in the Support tab.</p>
              <div className="wz-areas">
                {vault.areas.map((area) => {
                  const name = asText(area.name);
                  return (
                    <button
                      key={area.id}
                      type="button"
                      className={`wz-choice${answers.area === name ? " wz-choice--on" : ""}`}
                      onClick={() => set({ area: name })}
                    >
                      <span className="wz-dot" style={{ background: healthColour(area.status) }} /> {name}
                    </button>
                  );
                })}
                <button
                  type="button"
                  className={`wz-choice${answers.area === "Uncategorized" ? " wz-choice--on" : ""}`}
                  onClick={() => set({ area: "Uncategorized" })}
                >
                  + No area / Uncategorized
                </button>
              </div>
              <label className="wz-field">
                <span className="caps-label">Project name</span>
                <input
                  className="pj-input"
                  placeholder="Project name…"
                  value={answers.title}
                  onChange={(e) => {
                    setTitleEdited(true);
                    set({ title: e.target.value });
                  }}
                />
              </label>
              {!titleEdited && <p className="wz-muted">Auto-filled from proof of completion. Edit to customise.</p>}
            </div>
          )}
        </div>
        <WizardFooter
          first={step === 0}
          onCancel={onClose}
          onBack={() => setStep(step - 1)}
          forwardLabel={last ? "Create Project" : "Next →"}
          forwardEnabled={complete}
          waitsFor={stepWaitsFor(step, answers)}
          onForward={forward}
        />
      </div>
    </div>
  );
}

function MeaningfulStep({ value, onChoose }: { value: StartSmartAnswers["meaningful"]; onChoose: (v: "yes" | "notsure") => void }) {
  return (
    <div className="wz-stack">
      <p className="wz-question">Does this project matter enough to deserve 4–8 weeks of your focused attention?</p>
      <p className="wz-muted">Filter 1 — Meaningful. Only projects that move something important forward deserve a slot.</p>
      <button type="button" className={`wz-choice${value === "yes" ? " wz-choice--on" : ""}`} onClick={() => onChoose("yes")}>
        ✓ Yes — this moves something important forward
      </button>
      <button type="button" className={`wz-choice${value === "notsure" ? " wz-choice--on" : ""}`} onClick={() => onChoose("notsure")}>
        — Not sure — I’ll define it more clearly first
      </button>
      {value === "notsure" && (
        <div className="wz-warning">
          <p>Come back when you can answer yes. Uncommitted projects drain energy from the ones that matter.</p>
          <p>You can continue, but a warning flag will be attached to this project.</p>
        </div>
      )}
    </div>
  );
}

function VisibleStep({ proof, onChange }: { proof: string; onChange: (proof: string) => void }) {
  const status = proofStatus(proof);
  return (
    <div className="wz-stack">
      <p className="wz-question">What will physically exist when this project is complete?</p>
      <p className="wz-muted">Filter 2 — Visible. A link, a document, a delivered thing. If you can’t describe it, the project isn’t ready.</p>
      <textarea
        className={`pj-input${status.short ? " wz-input-short" : ""}`}
        rows={4}
        autoFocus
        aria-label="Proof of completion"
        placeholder="e.g. 'A published 10-post content series with URLs' or 'A portfolio site live at my domain.'"
        value={proof}
        onChange={(e) => onChange(e.target.value)}
      />
      <div className={status.ok ? "wz-ok" : "wz-muted"} data-testid="proof-status">
        {status.text}
      </div>
    </div>
  );
}

function FinishableStep({ proof, deadline, onChange }: { proof: string; deadline: string; onChange: (deadline: string) => void }) {
  const now = clock.now();
  const quoted = Array.from(proof).length > 80 ? `${Array.from(proof).slice(0, 80).join("")}…` : proof;
  const weeks = deadline ? weeksUntil(deadline, now) : null;
  return (
    <div className="wz-stack">
      <p className="wz-question">Can this be done in 4–8 weeks at your current capacity?</p>
      <p className="wz-muted">Filter 3 — Finishable. Set a deadline that creates real constraint.</p>
      <blockquote className="wz-quote">"{quoted}"</blockquote>
      <label className="wz-field">
        <span className="caps-label">Deadline</span>
        <DateField className="pj-input pj-date" min={earliestDeadline(now)} value={deadline} onChange={onChange} />
      </label>
      {weeks !== null && (
        <>
          <div className={weeks > 8 ? "wz-amber" : "wz-ok"} data-testid="weeks-line">
            {weeksLine(weeks)}
          </div>
          {weeks > 8 && (
            <p className="wz-warning">
              This might be too large for one project. Consider what you could ship in 4–8 weeks and treat the rest as a future project.
            </p>
          )}
        </>
      )}
    </div>
  );
}

export default StartSmartWizard;
