// The modal "sprint-review": rates the week's outcome, marks the tasks done, notes friction and lessons, sets the
// next sprint's outcome, then rolls the sprint over. Nothing is saved before "Complete Review".

import { asList, asText } from "../../vault/formats/fields";
import { type CSSProperties, useState } from "react";
import { clock } from "../../clock/clock";
import type { Project, Sprint, SprintTask } from "../../vault/formats/types";
import { randomId } from "../../vault/io/ids";
import { todayIso } from "../../vault/state/dates";
import type { ActiveNote } from "../../vault/store/storeTypes";
import { useVault } from "../../vault/store/VaultProvider";

import { type Rating, reviewedProject } from "./sprintReview";
import { ProjectModalFrame, StepBars, WizardFooter, useEnterForward } from "./WizardParts";

const STEPS = ["Outcome", "Tasks", "Friction", "Lessons", "Next Sprint"];

const RATINGS: { value: Rating; label: string; color: string; note: string }[] = [
  { value: "hit", label: "Outcome hit", color: "var(--accent-knowledge)", note: "Great work. Note what made this sprint successful." },
  { value: "partial", label: "Partial", color: "var(--amber)", note: "Progress made. What's left carries into next sprint." },
  { value: "miss", label: "Missed", color: "var(--coral)", note: "That's useful signal. The friction step will help diagnose." },
];

export interface SprintReviewModalProps {
  sprint: Sprint;
  project: Project;
  onClose: () => void;
  onComplete: () => void;
}

export function SprintReviewModal({ sprint, project, onClose, onComplete }: SprintReviewModalProps) {
  const { saveProject, navigate } = useVault();
  const [step, setStep] = useState(0);
  const [rating, setRating] = useState<Rating | null>(null);
  const [marked, setMarked] = useState<ReadonlySet<string>>(new Set());
  const [friction, setFriction] = useState("");
  const [lessons, setLessons] = useState("");
  const [nextOutcome, setNextOutcome] = useState("");
  const tasks = asList<SprintTask>(sprint.tasks);
  const last = step === STEPS.length - 1;
  const complete = [rating !== null, true, friction.trim() !== "", true, nextOutcome.trim() !== ""][step];

  const forward = () => {
    if (!complete) return;
    if (!last) {
      setStep(step + 1);
      return;
    }
    const next = reviewedProject({ ...project, sprint }, { rating: rating!, marked, friction, lessons, nextOutcome }, todayIso(clock.now()), randomId);
    saveProject(next);
    navigate("project", next as unknown as ActiveNote);
    onComplete();
  };
  useEnterForward(complete, forward);

  const toggle = (task: SprintTask) => {
    if (task.done === true) return;
    setMarked((set) => {
      const next = new Set(set);
      if (!next.delete(task.id)) next.add(task.id);
      return next;
    });
  };
  const doneCount = tasks.filter((t) => t.done === true || marked.has(t.id)).length;
  const chosen = RATINGS.find((r) => r.value === rating);

  return (
    <ProjectModalFrame width={560} height={600} label="Sprint Review" onClose={onClose}>
      <div className="wz-flow" data-testid="sprint-review">
        <header className="wz-header">
          <div className="wz-kicker">Sprint Review · {asText(project.title).toUpperCase()}</div>
          <h2 className="wz-step-name">{asText(sprint.title)}</h2>
          <StepBars count={5} current={step} color="var(--accent-command)" />
          <div className="wz-muted">
            {STEPS[step]} · Step {step + 1} of {STEPS.length}
          </div>
        </header>
        <div className="wz-body">
          {step === 0 && (
            <div className="wz-stack">
              <p className="wz-question">Sprint Outcome</p>
              <blockquote className="wz-quote">{asText(sprint.outcome) ? `"${asText(sprint.outcome)}"` : "No outcome defined"}</blockquote>
              <p className="wz-muted">Did you hit it?</p>
              <div className="wz-row">
                {RATINGS.map((r) => (
                  <button
                    key={r.value}
                    type="button"
                    className={`wz-choice${rating === r.value ? " wz-choice--on" : ""}`}
                    style={{ "--chip": r.color } as CSSProperties}
                    onClick={() => setRating(r.value)}
                  >
                    {r.label}
                  </button>
                ))}
              </div>
              {chosen && <p className="wz-note">{chosen.note}</p>}
            </div>
          )}
          {step === 1 && (
            <div className="wz-stack">
              <p className="wz-question">Task Completion</p>
              {tasks.length === 0 && <p className="wz-muted">No tasks were defined for this sprint.</p>}
              {tasks.map((task) => {
                const done = task.done === true || marked.has(task.id);
                return (
                  <button key={task.id} type="button" className={`wz-task${done ? " wz-task--done" : ""}`} aria-pressed={done} onClick={() => toggle(task)}>
                    <span>{done ? "✓" : "○"}</span> <span className="wz-task-text">{asText(task.text)}</span>
                  </button>
                );
              })}
              <p className="wz-muted">
                {doneCount}/{tasks.length} tasks marked complete
              </p>
            </div>
          )}
          {step === 2 && (
            <TextStep
              question="What slowed you down?"
              hint="Be specific. Friction notes become your operating system improvements over time."
              placeholder="e.g., context switching killed focus, unclear scope, waiting on X…"
              value={friction}
              onChange={setFriction}
            />
          )}
          {step === 3 && (
            <TextStep
              question="Lessons & Insights"
              hint="What did you learn? Patterns noticed, insights to capture, what you'd do differently."
              placeholder="Key lessons · insights worth capturing · adjustments for next sprint…"
              value={lessons}
              onChange={setLessons}
              footnote="Optional — kept with this sprint under Past Sprints."
            />
          )}
          {step === 4 && (
            <div className="wz-stack">
              <p className="wz-question">Next Sprint Outcome</p>
              <p className="wz-muted">Define a single, concrete, completable outcome for the next sprint.</p>
              <input className="pj-input" autoFocus placeholder="By end of sprint, I will have…" value={nextOutcome} onChange={(e) => setNextOutcome(e.target.value)} />
              {nextOutcome.trim() !== "" && <p className="wz-ok">Sprint set: "{nextOutcome}"</p>}
            </div>
          )}
        </div>
        <WizardFooter
          first={step === 0}
          onCancel={onClose}
          onBack={() => setStep(step - 1)}
          forwardLabel={last ? "Complete Review" : "Next →"}
          forwardEnabled={complete}
          onForward={forward}
        />
      </div>
    </ProjectModalFrame>
  );
}

export function TextStep(props: { question: string; hint: string; placeholder: string; value: string; onChange: (v: string) => void; footnote?: string; rows?: number }) {
  return (
    <div className="wz-stack">
      <p className="wz-question">{props.question}</p>
      <p className="wz-muted">{props.hint}</p>
      <textarea className="pj-input" rows={props.rows ?? 5} autoFocus placeholder={props.placeholder} value={props.value} onChange={(e) => props.onChange(e.target.value)} />
      {props.footnote && <p className="wz-muted">{props.footnote}</p>}
    </div>
  );
}

export default SprintReviewModal;
