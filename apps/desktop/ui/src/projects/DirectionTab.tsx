// The project's direction: priority, start, area and deadline (extended up to the eight-week cap), the status with
// pause and resume, closing or archiving, the paused banner, and the purpose and proof of completion.

import { asText } from "../vault/formats/fields";
import { useState } from "react";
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
import { BufferedTextarea } from "./BufferedTextarea";
import { ChipChoice } from "./ChipChoice";
import { type ProjectEditing, useTextBuffer } from "./useProjectEditing";
import { DateField } from "../widgets/DateField";
import { shownDate } from "../widgets/shownDate";

const STATUS_CHIPS = [
  { key: "active", label: "Active", color: "var(--accent-knowledge)" },
  { key: "paused", label: "On Hold", color: "var(--amber)" },
];

export function DirectionTab({ editing }: { editing: ProjectEditing }) {
  const { vault, setModal, archiveProject } = useVault();
  const { project, save, replace } = editing;
  const priority = priorityOf(project.priority);
  const cap = deadlineCap(project);
  const deadline = dateField(project.deadline);

  const setStatus = (status: string) => {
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
              Start: <strong>{shownDate(dateField(project.startDate)) || "—"}</strong>
            </span>
            <span>
              Area: <strong>{areaLabel(project, vault.areas)}</strong>
            </span>
          </div>
          <div className="pj-inline" data-testid="deadline-line">
            <span>
              Deadline: <strong>{shownDate(deadline) || "—"}</strong>
            </span>
            {canExtend(project) && cap && <DeadlineExtension deadline={deadline} cap={cap} onPick={(picked) => acceptsExtension(project, picked) && save({ deadline: picked })} />}
            {atMaxDeadline(project) && <em className="pj-muted">max</em>}
          </div>
          <div className="pj-inline">
            Status:
            <ChipChoice chips={STATUS_CHIPS} chosen={asText(project.status)} onChoose={setStatus} />
          </div>
        </div>
        <ClosingActions onClose={() => setModal("project-closure")} onArchive={() => archiveProject(project.id)} />
      </section>

      {project.status === "paused" && <PausedBanner editing={editing} />}

      <div className="pj-columns">
        <BufferedTextarea
          editing={editing}
          stored={asText(project.purpose)}
          onCommit={(purpose) => save({ purpose })}
          className="pj-card pj-field"
          title
          label="Purpose"
          hint="Why does this project matter? What changes or becomes possible when it’s done?"
          rows={3}
        />
        <BufferedTextarea
          editing={editing}
          stored={asText(project.proof)}
          onCommit={(proof) => save({ proof })}
          className="pj-card pj-field"
          title
          label="Proof / Output"
          hint="What must exist for this to count as done? If it can’t be pointed at — it didn’t happen."
          rows={3}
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
        title={`Extend up to ${shownDate(cap)} (8 weeks from start)`}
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
      <DateField
        className="pj-input pj-date"
        aria-label="New deadline"
        autoFocus
        min={deadline}
        max={cap}
        value={value}
        onChange={(date) => {
          setValue(date);
          onPick(date);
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
                <strong className="pj-amber">{shownDate(shifted.deadline)}</strong>
                {shifted.capped && <span className="pj-coral"> (capped at 8-week max)</span>}
              </>
            )}
          </span>
        )}
      </div>
      <BufferedTextarea
        editing={editing}
        stored={asText(project.pauseReason)}
        onCommit={(pauseReason) => save({ pauseReason })}
        label="Why is it paused — and what would need to change for it to become active again?"
        rows={2}
        placeholder="e.g., Waiting on external dependency. Will revisit once X is resolved."
      />
      <label className="pj-field pj-field-narrow">
        <span className="caps-label">Revisit date — max 4 weeks</span>
        <DateField
          className="pj-input pj-date"
          min={utcToday}
          max={addDaysIso(utcToday, 28)}
          value={revisit.value}
          onChange={revisit.onChange}
          onBlur={revisit.onBlur}
        />
      </label>
    </section>
  );
}
