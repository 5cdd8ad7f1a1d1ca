// Urgent and high-priority active projects, each opening its dashboard.

import type { ActiveNote } from "../vault/store/storeTypes";
import { useVault } from "../vault/store/VaultProvider";
import { useNoteLabel } from "../notes/useNoteLabel";
import { CommandCard, CommandCardTitle, HealthDot, ProgressBar } from "./CommandCard";
import { focusProjects } from "./lists";

export function ActiveProjects() {
  const { vault, navigate } = useVault();
  const label = useNoteLabel();
  const projects = focusProjects(vault.projects);
  return (
    <CommandCard className="cc-projects">
      <CommandCardTitle>Active Projects</CommandCardTitle>
      {projects.length === 0 && <p className="cc-empty">No urgent or high-priority active projects.</p>}
      {projects.map((p) => (
        <button
          type="button"
          key={p.id}
          className="cc-project"
          data-project={p.id}
          onClick={() => navigate("project", p as unknown as ActiveNote)}
        >
          <span className="cc-project-head">
            <span className={`cc-priority cc-priority--${p.priority}`}>{p.priority}</span>
            <span className="cc-project-title">{label("project", p)}</span>
            <HealthDot status={p.health} />
          </span>
          {p.sprint?.outcome && <span className="cc-project-outcome">{p.sprint.outcome}</span>}
          <ProgressBar progress={p.sprint?.progress} health={p.health} />
          <span className="cc-project-next">→ {p.nextActions?.[0] || "—"}</span>
        </button>
      ))}
    </CommandCard>
  );
}
