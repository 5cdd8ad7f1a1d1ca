// Project review: three questions per active project, its health set by hand, and paused projects whose revisit
// date has come.

import type { Project } from "../vault/formats/types";
import { ProgressBar } from "../command/CommandCard";
import { healthColour } from "../theme/healthColours";
import { shownDate } from "../widgets/shownDate";
import { countText } from "../widgets/countText";

const HEALTH_CHOICES = [
  { value: "green", tooltip: "On track" },
  { value: "amber", tooltip: "Needs attention" },
  { value: "red", tooltip: "Stalled / at risk" },
] as const;

export interface ProjectReviewProps {
  active: Project[];
  revisits: Project[];
  warnings: (project: Project) => string[];
  onHealth: (project: Project, health: string) => void;
  onReactivate: (project: Project) => void;
  onSnooze: (project: Project) => void;
}

export function ProjectReviewStep({ active, revisits, warnings, onHealth, onReactivate, onSnooze }: ProjectReviewProps) {
  return (
    <div className="wr-step" data-step="Project Review">
      <p className="wr-intro">Three questions per project — under 2 minutes each.</p>
      <ol className="wr-questions">
        <li>Did it move forward?</li>
        <li>Is the next action clear?</li>
        <li>Does it still belong here?</li>
      </ol>
      {active.length === 0 && <p className="wr-empty">No active projects.</p>}
      {active.map((project) => {
        const progress = typeof project.sprint?.progress === "number" ? project.sprint.progress : 0;
        const actions = Array.isArray(project.nextActions) ? project.nextActions.length : 0;
        return (
          <div key={project.id} className="wr-project" data-project={project.id}>
            <div className="wr-project-head">
              <div className="wr-project-names">
                <span className="wr-project-title">{project.title}</span>
                <span className="wr-project-outcome">{project.sprint?.outcome || "No sprint outcome set"}</span>
              </div>
              <div className="wr-health" role="group" aria-label={`Health of ${project.title}`}>
                {HEALTH_CHOICES.map((choice) => {
                  const current = project.health === choice.value;
                  return (
                    <button
                      type="button"
                      key={choice.value}
                      className={`wr-health-button${current ? " wr-health-button--on" : ""}`}
                      title={choice.tooltip}
                      aria-label={choice.tooltip}
                      aria-pressed={current}
                      style={current ? { background: healthColour(choice.value), borderColor: healthColour(choice.value) } : undefined}
                      onClick={() => onHealth(project, choice.value)}
                    />
                  );
                })}
              </div>
            </div>
            <ProgressBar progress={project.sprint?.progress} health={project.health} />
            <div className="wr-project-line">
              {progress}% · {countText(actions, "action")} · {project.sprint?.reviewDone === true ? "✓ sprint reviewed" : "sprint review pending"}
            </div>
            {warnings(project).length > 0 && (
              <div className="wr-chips">
                {warnings(project).map((chip) => (
                  <span key={chip} className="wr-chip">
                    {chip}
                  </span>
                ))}
              </div>
            )}
          </div>
        );
      })}
      {revisits.length > 0 && (
        <section className="wr-revisits" data-testid="revisits">
          <h3 className="wr-subheading">⏸ Revisit These?</h3>
          {revisits.map((project) => (
            <div key={project.id} className="wr-item" data-revisit={project.id}>
              <div className="wr-item-text wr-item-text--stack">
                <span className="wr-project-title">{project.title}</span>
                {typeof project.pauseReason === "string" && project.pauseReason !== "" && (
                  <span className="wr-reaction">{project.pauseReason}</span>
                )}
                <span className="wr-age">Revisit was {shownDate(project.pauseRevisit)}</span>
              </div>
              <div className="wr-item-actions">
                <button type="button" className="cc-nudge-primary" onClick={() => onReactivate(project)}>
                  Reactivate
                </button>
                <button type="button" className="cc-nudge-secondary" onClick={() => onSnooze(project)}>
                  Snooze 1w
                </button>
              </div>
            </div>
          ))}
        </section>
      )}
    </div>
  );
}
