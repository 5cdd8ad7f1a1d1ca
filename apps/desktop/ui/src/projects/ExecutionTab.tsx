// The project's execution: next actions (ten at most), the drops of the sprint, the current one-week sprint with its
// focus, progress, tasks (five at most) and plan, and the past sprints. Ticking a task also moves today's counter.

import { asList, asText } from "../vault/formats/fields";
import { useState, type KeyboardEvent } from "react";
import { randomId } from "../vault/io/ids";
import type { Sprint, SprintTask } from "../vault/formats/types";
import { useVault } from "../vault/store/VaultProvider";
import { PastSprints } from "./PastSprints";
import { dateField } from "./projectDates";
import { shownDate } from "../widgets/shownDate";
import { MAX_NEXT_ACTIONS, MAX_SPRINT_TASKS, kpiAfterTick, progressOf, withNextAction, withSprintTask } from "./projectRules";
import { BufferedTextarea } from "./BufferedTextarea";
import type { ProjectEditing } from "./useProjectEditing";

export function ExecutionTab({ editing }: { editing: ProjectEditing }) {
  const { project } = editing;
  const sprint = project.sprint && typeof project.sprint === "object" ? project.sprint : null;
  return (
    <div className="pj-tab-body">
      <div className="pj-columns">
        <div className="pj-stack">
          <NextActions editing={editing} />
          {sprint && asList<unknown>(sprint.drops).length > 0 && (
            <section className="pj-card">
              <div className="pj-section-title">Drops — consciously removed this sprint</div>
              {asList<unknown>(sprint.drops).map((drop, i) => (
                <div key={i} className="pj-row pj-muted">
                  <span>✕</span>
                  <span>{asText(drop)}</span>
                </div>
              ))}
            </section>
          )}
        </div>
        {sprint ? <CurrentSprint editing={editing} sprint={sprint} /> : <section className="pj-card pj-muted">No current sprint.</section>}
      </div>
      <PastSprints sprints={asList<Sprint>(project.completedSprints)} />
    </div>
  );
}

/** Enter or "+" hands the trimmed text over and empties the input. */
function AddInput({ placeholder, disabled, onAdd, label }: { placeholder: string; disabled?: boolean; onAdd: (text: string) => void; label: string }) {
  const [text, setText] = useState("");
  const add = () => {
    onAdd(text);
    setText("");
  };
  return (
    <div className="pj-add">
      <input
        className="pj-input"
        aria-label={label}
        placeholder={placeholder}
        disabled={disabled}
        value={text}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e: KeyboardEvent) => {
          if (e.key === "Enter") {
            e.preventDefault();
            add();
          }
        }}
      />
      <button type="button" className="pj-btn pj-add-btn" aria-label={`Add ${label.toLowerCase()}`} disabled={disabled} onClick={add}>
        +
      </button>
    </div>
  );
}

function NextActions({ editing }: { editing: ProjectEditing }) {
  const actions = asList<string>(editing.project.nextActions);
  const save = (nextActions: string[]) => editing.save({ nextActions });
  return (
    <section className="pj-card" data-testid="next-actions">
      <div className="pj-section-title">
        Next Actions <span className="pj-count">{actions.length}/{MAX_NEXT_ACTIONS}</span>
      </div>
      <div className="pj-hint">Each starts with a verb. Doable in a single sitting. No thinking to start.</div>
      {actions.length === 0 && <div className="pj-empty">No actions defined — add 3–10.</div>}
      {actions.map((action, i) => (
        <div key={i} className="pj-row">
          <span className="pj-accent">→</span>
          <span className="pj-row-text">{asText(action)}</span>
          <button type="button" className="pj-icon-btn" aria-label="Remove action" onClick={() => save(actions.filter((_, j) => j !== i))}>
            ×
          </button>
        </div>
      ))}
      <AddInput
        label="Next action"
        placeholder="Write, design, send, review…"
        onAdd={(text) => {
          const next = withNextAction(actions, text);
          if (next) save(next);
        }}
      />
    </section>
  );
}

function CurrentSprint({ editing, sprint }: { editing: ProjectEditing; sprint: Sprint }) {
  const { vault, updateTodayKpi } = useVault();
  const tasks = asList<SprintTask>(sprint.tasks);
  const progress = progressOf(tasks);
  const full = tasks.length >= MAX_SPRINT_TASKS;
  const start = shownDate(dateField(sprint.startDate));
  const end = shownDate(dateField(sprint.endDate));

  const saveTasks = (next: SprintTask[]) => editing.saveSprint({ tasks: next, progress: progressOf(next).percent });
  const tick = (task: SprintTask) => {
    const done = !task.done;
    saveTasks(tasks.map((t) => (t === task ? { ...t, done } : t)));
    updateTodayKpi(kpiAfterTick(vault.today.kpi, done));
  };

  return (
    <section className="pj-card pj-stack" data-testid="current-sprint">
      <div>
        <div className="pj-section-title">Current Sprint — {asText(sprint.title)}</div>
        {(start || end) && (
          <div className="pj-muted pj-mono" data-testid="sprint-dates">
            {start || "?"} → {end || "?"}
          </div>
        )}
      </div>
      <BufferedTextarea
        editing={editing}
        stored={asText(sprint.outcome)}
        onCommit={(outcome) => editing.saveSprint({ outcome })}
        label="Weekly Focus"
        rows={2}
        placeholder="The single deliverable being shipped this week…"
      />
      <div>
        <div className="pj-label-row">
          <span className="caps-label">Progress</span>
          <span className="pj-mono pj-muted" data-testid="sprint-progress">
            {progress.done}/{progress.total} tasks · {progress.percent}%
          </span>
        </div>
        <div className="pj-bar pj-bar-5">
          <div className="pj-bar-fill" style={{ width: `${progress.percent}%`, background: "var(--accent-project)" }} />
        </div>
      </div>
      <div>
        <div className="pj-label-row">
          <span className="caps-label">Sprint Tasks</span>
          <span className="pj-count">{tasks.length}/5 max</span>
        </div>
        {tasks.map((task) => (
          <div key={task.id ?? task.text} className="pj-row">
            <input type="checkbox" aria-label={`Done: ${asText(task.text)}`} checked={task.done === true} onChange={() => tick(task)} />
            <span className={`pj-row-text${task.done ? " pj-done" : ""}`}>{asText(task.text)}</span>
            <button type="button" className="pj-icon-btn" aria-label="Remove task" onClick={() => saveTasks(tasks.filter((t) => t !== task))}>
              ×
            </button>
          </div>
        ))}
        <AddInput
          label="Sprint task"
          placeholder={full ? "Limit reached (5 max)" : "Add sprint task…"}
          disabled={full}
          onAdd={(text) => {
            const next = withSprintTask(tasks, text, randomId());
            if (next) saveTasks(next);
          }}
        />
      </div>
      <BufferedTextarea
        editing={editing}
        stored={asText(sprint.weeklyPlan)}
        onCommit={(weeklyPlan) => editing.saveSprint({ weeklyPlan })}
        label="Weekly Plan"
        rows={4}
        placeholder={"Mon: …\nTue: …\nWed: …"}
      />
    </section>
  );
}
