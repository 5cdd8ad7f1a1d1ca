// The view "project": the working page of one project, a fixed header over four tabs. The tab chosen last is
// remembered per project.

import { asText } from "../vault/formats/fields";
import { useState } from "react";
import type { ShellViewProps } from "../navigation/shellViewProps";
import type { Project } from "../vault/formats/types";
import { useVault } from "../vault/store/VaultProvider";
import { DirectionTab } from "./DirectionTab";
import { ExecutionTab } from "./ExecutionTab";
import { OutputsTab } from "./outputs/OutputsTab";
import { dateField } from "./projectDates";
import { shownDate } from "../widgets/shownDate";
import { areaLabel, priorityOf } from "./projectRules";
import { healthColour } from "../theme/healthColours";
import { PROJECT_TABS, type ProjectTab, readProjectTab, writeProjectTab } from "./projectTab";
import { SupportTab } from "./support/SupportTab";
import { useProjectEditing } from "./useProjectEditing";
import "./projects.css";

export function ProjectDashboard({ onSprintReview }: Pick<ShellViewProps, "onSprintReview">) {
  const { vault, activeNote } = useVault();
  const project = vault.projects.find((p) => p.id === activeNote?.id);
  if (!project) return null;
  // A different project starts a fresh page: its tab, its buffers, closed forms.
  return <ProjectPage key={project.id} project={project} onSprintReview={onSprintReview} />;
}

function ProjectPage({ project, onSprintReview }: { project: Project; onSprintReview: () => void }) {
  const { vault, navigate, saveProject } = useVault();
  const editing = useProjectEditing(project, saveProject);
  const [tab, setTab] = useState<ProjectTab>(() => readProjectTab(project.id));
  const priority = priorityOf(project.priority);
  const area = areaLabel(project, vault.areas);
  const start = shownDate(dateField(project.startDate)) || "—";
  const deadline = shownDate(dateField(project.deadline)) || "no deadline";

  const choose = (next: ProjectTab) => {
    setTab(next);
    writeProjectTab(project.id, next);
  };

  return (
    <div className="pj-page velmora-view" data-testid="project-dashboard">
      <header className="pj-header">
        <div className="pj-header-main">
          <div className="pj-kicker">
            <span>Project</span>
            <span className="pj-dot" style={{ background: healthColour(project.health) }} aria-label={`Health ${asText(project.health) || "green"}`} />
            <span style={{ color: priority.color }}>{priority.label} priority</span>
            <span>·</span>
            <span data-testid="project-status">{asText(project.status).toUpperCase()}</span>
          </div>
          <h1 className="pj-title">{asText(project.title)}</h1>
          <div className="pj-dates">{[area, `${start} → ${deadline}`].filter(Boolean).join(" · ")}</div>
        </div>
        <div className="pj-header-actions">
          <button type="button" className="pj-btn" onClick={onSprintReview}>
            Sprint Review
          </button>
          <button type="button" className="pj-btn pj-btn-ghost" onClick={() => navigate("command")}>
            ← Back
          </button>
        </div>
      </header>
      <div className="pj-tabs" role="tablist">
        {PROJECT_TABS.map((t) => (
          <button
            key={t.id}
            type="button"
            role="tab"
            aria-selected={tab === t.id}
            className={`pj-tab${tab === t.id ? " pj-tab--active" : ""}`}
            onClick={() => choose(t.id)}
          >
            {t.label}
          </button>
        ))}
      </div>
      <div className="pj-body" data-tab={tab}>
        {tab === "direction" && <DirectionTab editing={editing} />}
        {tab === "execution" && <ExecutionTab editing={editing} />}
        {tab === "support" && <SupportTab editing={editing} />}
        {tab === "outputs" && <OutputsTab editing={editing} />}
      </div>
    </div>
  );
}

export default ProjectDashboard;
