// The modal "project-closure": checks the proof, writes the last build-log entry, lists the final drops, turns the
// lessons into captures and archives the completed project. Only the captures are saved before "Close project".

import { asList, asText } from "../../vault/formats/fields";
import { useState } from "react";
import { clock } from "../../clock/clock";
import type { Project } from "../../vault/formats/types";
import { randomId } from "../../vault/io/ids";
import { nowIso, todayIso } from "../../vault/state/dates";
import { useVault } from "../../vault/store/VaultProvider";

import type { Drop } from "../outputs/outputTemplates";
import { closedProject, insightCapture, insightLines, newDropTitles } from "./projectClosure";
import { TextStep } from "./SprintReviewModal";
import { ProjectModalFrame, StepBars, useEnterForward } from "./WizardParts";
import { countText } from "../../widgets/countText";

const STEPS = ["Proof", "Build Log", "Drops", "Insights", "Confirm"];

const PROOF_ANSWERS = [
  { value: "yes", label: "Yes — complete" },
  { value: "partial", label: "Partially" },
  { value: "no", label: "No — closing anyway" },
] as const;

export interface ProjectClosureModalProps {
  project: Project;
  onClose: () => void;
}

export function ProjectClosureModal({ project, onClose }: ProjectClosureModalProps) {
  const { archiveProject, addFeedItem } = useVault();
  const [step, setStep] = useState(0);
  const [proofAnswer, setProofAnswer] = useState<string | null>(null);
  const [notes, setNotes] = useState("");
  const [finalEntry, setFinalEntry] = useState("");
  const [newDrops, setNewDrops] = useState<string[]>([""]);
  const [insights, setInsights] = useState("");
  // The switch disables the button until the text changes; the count of the last creation stays for Confirm.
  const [created, setCreated] = useState(false);
  const [createdCount, setCreatedCount] = useState(0);
  const last = step === STEPS.length - 1;
  const title = asText(project.title);
  const drops = asList<Drop>(project.drops);
  const lines = insightLines(insights);

  const closeProject = () => {
    const closed = closedProject(project, { notes, finalEntry, newDrops }, todayIso(clock.now()), randomId);
    archiveProject(project.id, closed);
    onClose();
  };
  const forward = () => (last ? closeProject() : setStep(step + 1));
  useEnterForward(true, forward);

  const createCaptures = () => {
    const at = nowIso(clock.now());
    for (const line of lines) addFeedItem(insightCapture(line, title, at, randomId()));
    setCreated(true);
    setCreatedCount(lines.length);
  };

  return (
    <ProjectModalFrame width={580} height={640} label="Close project" onClose={onClose}>
      <div className="wz-flow" data-testid="project-closure">
        <header className="wz-header">
          <div className="wz-header-row">
            <div className="wz-kicker">Closing — {title}</div>
            <button type="button" className="pj-icon-btn" aria-label="Close" onClick={onClose}>
              ×
            </button>
          </div>
          <h2 className="wz-step-name">{STEPS[step]}</h2>
          <StepBars count={5} current={step} color="var(--accent-project)" />
        </header>
        <div className="wz-body">
          {step === 0 && (
            <div className="wz-stack">
              <p className="wz-muted">When you defined this project, your proof of completion was:</p>
              <blockquote className="wz-quote">{asText(project.proof) || "No proof defined"}</blockquote>
              <p className="wz-question">Does this now exist?</p>
              <div className="wz-row">
                {PROOF_ANSWERS.map((a) => (
                  <button key={a.value} type="button" className={`wz-choice${proofAnswer === a.value ? " wz-choice--on" : ""}`} onClick={() => setProofAnswer(a.value)}>
                    {a.label}
                  </button>
                ))}
              </div>
              <label className="wz-field">
                <span className="caps-label">Notes on what exists:</span>
                <textarea className="pj-input" rows={3} placeholder="Optional notes…" value={notes} onChange={(e) => setNotes(e.target.value)} />
              </label>
            </div>
          )}
          {step === 1 && (
            <TextStep
              question="Write the arc of this project. What was the hypothesis on Day 1? What decisions were made and why? What would you do differently?"
              hint={`Purpose: ${asText(project.purpose)}`}
              placeholder="Final build log entry…"
              value={finalEntry}
              onChange={setFinalEntry}
              rows={8}
            />
          )}
          {step === 2 && (
            <div className="wz-stack">
              <p className="wz-muted">Reusable artifacts produced during this project — templates, frameworks, checklists, resources.</p>
              {drops.length > 0 && (
                <div>
                  <p className="caps-label">Already documented in Outputs ({drops.length})</p>
                  {drops.map((d, i) => (
                    <div key={d.id ?? i} className="wz-drop">
                      <span className="wz-ok">✓</span> {asText(d.title)} <span className="wz-muted pj-mono">{asText(d.template)}</span>
                    </div>
                  ))}
                </div>
              )}
              <p className="caps-label">{drops.length > 0 ? "Add any final drops:" : "List every reusable artifact this project produced:"}</p>
              {newDrops.map((value, i) => (
                <div key={i} className="pj-add">
                  <input
                    className="pj-input"
                    placeholder="Drop title…"
                    value={value}
                    onChange={(e) => setNewDrops((list) => list.map((v, j) => (j === i ? e.target.value : v)))}
                  />
                  {newDrops.length > 1 && (
                    <button type="button" className="pj-icon-btn" aria-label="Remove drop field" onClick={() => setNewDrops((list) => list.filter((_, j) => j !== i))}>
                      ×
                    </button>
                  )}
                </div>
              ))}
              <button type="button" className="pj-link-btn" onClick={() => setNewDrops((list) => [...list, ""])}>
                + Add drop
              </button>
            </div>
          )}
          {step === 3 && (
            <div className="wz-stack">
              <p className="wz-muted">What did doing this project teach you that you didn’t know before? Write one per line — each becomes a Feed item.</p>
              <textarea
                className="pj-input"
                rows={6}
                placeholder="Write one insight per line…"
                value={insights}
                onChange={(e) => {
                  setInsights(e.target.value);
                  setCreated(false);
                }}
              />
              <button type="button" className="pj-btn" disabled={lines.length === 0 || created} onClick={createCaptures}>
                {created ? `✓ ${countText(createdCount, "Feed item")} created` : `Create ${countText(lines.length, "Feed item")}`}
              </button>
            </div>
          )}
          {step === 4 && (
            <ConfirmStep
              title={title}
              entries={asList(project.buildLog).length + (finalEntry.trim() ? 1 : 0)}
              drops={drops.length + newDropTitles(newDrops).length}
              captures={createdCount}
              proofAnswer={proofAnswer}
            />
          )}
        </div>
        <footer className="wz-footer">
          <div className="wz-row">
            {step > 0 && (
              <button type="button" className="pj-btn pj-btn-ghost" onClick={() => setStep(step - 1)}>
                ← Back
              </button>
            )}
            <button type="button" className="pj-btn pj-btn-ghost" onClick={onClose}>
              Cancel
            </button>
          </div>
          {last ? (
            <button type="button" className="pj-btn pj-btn-danger" onClick={closeProject}>
              Close project
            </button>
          ) : (
            <button type="button" className="pj-btn pj-btn-primary" onClick={forward}>
              Next →
            </button>
          )}
        </footer>
      </div>
    </ProjectModalFrame>
  );
}

function ConfirmStep(props: { title: string; entries: number; drops: number; captures: number; proofAnswer: string | null }) {
  return (
    <div className="wz-stack wz-confirm">
      <div>
        Project: <strong>{props.title}</strong>
      </div>
      <div>
        Status: <strong>Completed ✓</strong>
      </div>
      <div>Build Log entries: {props.entries}</div>
      <div>Drops documented: {props.drops}</div>
      <div>Insight candidates sent to Feed: {props.captures}</div>
      {props.proofAnswer && <div>Proof: {props.proofAnswer}</div>}
      <p className="wz-note">Clicking "Close project" will archive the project. This cannot be undone easily.</p>
    </div>
  );
}

export default ProjectClosureModal;
