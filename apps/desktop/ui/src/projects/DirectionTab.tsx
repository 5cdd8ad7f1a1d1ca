// The project's direction: priority, start, area and deadline (extended up to the eight-week cap), the status with
// pause and resume, closing or archiving, the paused banner, and the purpose and proof of completion.

import { asText } from "../vault/formats/fields";
import { type CSSProperties, useState } from "react";
import { clock } from "../clock/clock";
import { localDateIso, todayIso, addDaysIso } from "../vault/state/dates";
import { useVault } from "../vault/store/VaultProvider";
import {
  acceptsExtension,
  atMaxDeadline,
  canExtend,
  dateField,
  deadlineCap,
  pausedDays,
  pausedProject,
  resumedProject,
  shiftedDeadline,
} from "./projectDates";
import { PRIORITIES, areaLabel, priorityOf } from "./projectRules";
import { type ProjectEditing, useTextBuffer } from "./useProjectEditing";

const STATUS_BUTTONS = [
  { value: "active", label: "Active", color: "var(--accent-knowledge)" },
  { value: "paused", label: "On Hold", color: "var(--amber)" },
] as const;

export function DirectionTab({ editing }: { editing: ProjectEditing }) {
  const { vault, setModal, archiveProject } = useVault();
  const { project, save, replace } = editing;
  const priority = priorityOf(project.priority);
  const cap = deadlineCap(project);
  const deadline = dateField(project.deadline);

  const setStatus = (status: "active" | "paused") => {
    if (project.status === status) return;
    const today = localDateIso(clock.now());
    const next = status === "paused" ? pausedProject(project, today) : resumedProject(project, today);
    replace(next);
  };

  return (
    <div className="pj-tab-body">
      <section className="pj-card pj-direction-top">
        <div className="pj-direction-facts">
          <label className="pj-inline">
            Priority:
            <select
              className="pj-select"
              value={priority.value}
              style={{ borderColor: priority.color, color: priority.color }}
              onChange={(e) => save({ priority: e.target.value })}
            >
              {PRIORITIES.map((p) => (
                <option key={p.value} value={p.value}>
                  {p.label}
                </option>
              ))}
            </select>
          </label>
          <div className="pj-inline">
            <span>
              Start: <strong>{dateField(project.startDate) || "—"}</strong>
            </span>
            <span>
              Area: <strong>{areaLabel(project, vault.areas)}</strong>
            </span>
          </div>
          <div className="pj-inline" data-testid="deadline-line">
            <span>
              Deadline: <strong>{deadline || "—"}</strong>
            </span>
            {canExtend(project) && cap && <DeadlineExtension deadline={deadline} cap={cap} onPick={(picked) => acceptsExtension(project, picked) && save({ deadline: picked })} />}
            {atMaxDeadline(project) && <em className="pj-muted">max</em>}
          </div>
          <div className="pj-inline">
            Status:
            {STATUS_BUTTONS.map((s) => (
              <button
                key={s.value}
                type="button"
                className={`pj-chip${project.status === s.value ? " pj-chip--on" : ""}`}
                style={{ "--chip": s.color } as CSSProperties}
                aria-pressed={project.status === s.value}
                onClick={() => setStatus(s.value)}
              >
                {s.label}
              </button>
            ))}
          </div>
        </div>
        <ClosingActions onClose={() => setModal("project-closure")} onArchive={() => archiveProject(project.id)} />
      </section>

      {project.status === "paused" && <PausedBanner editing={editing} />}

      <div className="pj-columns">
        <BufferedField
          editing={editing}
          field="purpose"
          label="Purpose"
          hint="Why does this project matter? What changes or becomes possible when it’s done?"
          placeholder=""
        />
        <BufferedField
          editing={editing}
          field="proof"
          label="Proof / Output"
          hint="What must exist for this to count as done? If it can’t be pointed at — it didn’t happen."
          placeholder="A published post at [URL] · A delivered document · A shipped .exe…"
        />
      </div>
    </div>
  );
}

function DeadlineExtension({ deadline, cap, onPick }: { deadline: string; cap: string; onPick: (date: string) => void }) {
  const [open, setOpen] = useState(false);
  const [value, setValue] = useState(deadline);
  if (!open) {
    return (
      <button
        type="button"
        className="pj-link-btn"
        title={`Extend up to ${cap} (8 weeks from start)`}
        onClick={() => {
          setValue(deadline);
          setOpen(true);
        }}
      >
        Extend
      </button>
    );
  }
  return (
    <span className="pj-inline">
      <input
        type="date"
        className="pj-input pj-date"
        aria-label="New deadline"
        autoFocus
        min={deadline}
        max={cap}
        value={value}
        onChange={(e) => {
          setValue(e.target.value);
          onPick(e.target.value);
        }}
        onBlur={() => setOpen(false)}
      />
      <button type="button" className="pj-icon-btn" aria-label="Close extension" onClick={() => setOpen(false)}>
        ✕
      </button>
    </span>
  );
}

function ClosingActions({ onClose, onArchive }: { onClose: () => void; onArchive: () => void }) {
  const [asking, setAsking] = useState(false);
  return (
    <div className="pj-closing">
      <button type="button" className="pj-btn" onClick={onClose}>
        Close project
      </button>
      {asking ? (
        <div className="pj-confirm">
          <span>Archive this project?</span>
          <button type="button" className="pj-btn pj-btn-danger" onClick={onArchive}>
            Yes, archive
          </button>
          <button type="button" className="pj-btn pj-btn-ghost" onClick={() => setAsking(false)}>
            Cancel
          </button>
        </div>
      ) : (
        <button type="button" className="pj-btn pj-btn-ghost" onClick={() => setAsking(true)}>
          Archive (quick)
        </button>
      )}
    </div>
  );
}

function PausedBanner({ editing }: { editing: ProjectEditing }) {
  const { project, save } = editing;
  const now = clock.now();
  const days = pausedDays(project, localDateIso(now));
  const shifted = shiftedDeadline(project, days);
  const hasDeadline = dateField(project.deadline) !== "";
  const reason = useTextBuffer(asText(project.pauseReason), editing, (text) => save({ pauseReason: text }));
  const revisit = useTextBuffer(asText(project.pauseRevisit), editing, (text) => save({ pauseRevisit: text }));
  const utcToday = todayIso(now);
  return (
    <section className="pj-card pj-paused" data-testid="paused-banner">
      <div className="pj-paused-line">
        <strong>On Hold</strong>
        {dateField(project.pausedAt) && (
          <span>
            {" "}
            Paused {days}d
            {hasDeadline && (
              <>
                {" — deadline will adjust to "}
                <strong className="pj-amber">{shifted.deadline}</strong>
                {shifted.capped && <span className="pj-coral"> (capped at 8-week max)</span>}
              </>
            )}
          </span>
        )}
      </div>
      <label className="pj-field">
        <span className="pj-label">Why is it paused — and what would need to change for it to become active again?</span>
        <textarea
          className="pj-input"
          rows={2}
          placeholder="e.g., Waiting on external dependency. Will revisit once X is resolved."
          value={reason.value}
          onChange={(e) => reason.onChange(e.target.value)}
          onBlur={reason.onBlur}
        />
      </label>
      <label className="pj-field pj-field-narrow">
        <span className="pj-label">Revisit date — max 4 weeks</span>
        <input
          type="date"
          className="pj-input pj-date"
          min={utcToday}
          max={addDaysIso(utcToday, 28)}
          value={revisit.value}
          onChange={(e) => revisit.onChange(e.target.value)}
          onBlur={revisit.onBlur}
        />
      </label>
    </section>
  );
}

function BufferedField({
  editing,
  field,
  label,
  hint,
  placeholder,
}: {
  editing: ProjectEditing;
  field: "purpose" | "proof";
  label: string;
  hint: string;
  placeholder: string;
}) {
  const buffer = useTextBuffer(asText(editing.project[field]), editing, (text) => editing.save({ [field]: text }));
  return (
    <label className="pj-card pj-field">
      <span className="pj-section-title">{label}</span>
      <span className="pj-hint">{hint}</span>
      <textarea
        className="pj-input"
        rows={3}
        aria-label={label}
        placeholder={placeholder}
        value={buffer.value}
        onChange={(e) => buffer.onChange(e.target.value)}
        onBlur={buffer.onBlur}
      />
    </label>
  );
}
