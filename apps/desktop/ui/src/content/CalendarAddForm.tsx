// The content calendar's add form: stream, type, project, date, channel, format, hook and status.

import { Brain, FolderOpen } from "lucide-react";
import type { Project } from "../vault/formats/types";
import { withStream, type CalendarForm } from "./calendar";
import { LabelledInput } from "./FormFields";
import { STATUS_CYCLE, STREAM_TYPES, statusStyle } from "./statuses";

export interface CalendarAddFormProps {
  form: CalendarForm;
  onChange: (form: CalendarForm) => void;
  activeProjects: readonly Project[];
  /** What the form still needs, shown beside "Add" once the user tried to add without it. */
  missing: string | null;
  onAdd: () => void;
  onCancel: () => void;
}

export function CalendarAddForm({ form, onChange, activeProjects, missing, onAdd, onCancel }: CalendarAddFormProps) {
  const set = (patch: Partial<CalendarForm>) => onChange({ ...form, ...patch });
  return (
    <div className="content-add-form velmora-slide-down" data-testid="calendar-add-form">
      <div className="content-form-row">
        <span className="content-field-label">Stream</span>
        <button
          type="button"
          className={`content-choice${form.stream === "knowledge" ? " content-choice--on content-choice--knowledge" : ""}`}
          onClick={() => onChange(withStream(form, "knowledge"))}
        >
          <Brain size={12} aria-hidden /> Knowledge
        </button>
        <button
          type="button"
          className={`content-choice${form.stream === "project" ? " content-choice--on content-choice--project" : ""}`}
          onClick={() => onChange(withStream(form, "project"))}
        >
          <FolderOpen size={12} aria-hidden /> Project
        </button>
      </div>
      <div className="content-form-row">
        <span className="content-field-label">Type</span>
        {STREAM_TYPES[form.stream].map((type) => (
          <button
            type="button"
            key={type.id}
            className={`content-choice${form.entryType === type.id ? " content-choice--on" : ""}`}
            onClick={() => set({ entryType: type.id })}
          >
            {type.label}
          </button>
        ))}
      </div>
      {form.stream === "project" && activeProjects.length > 0 && (
        <label className="content-field">
          <span className="content-field-label">Project</span>
          <select className="content-select" value={form.projectId} onChange={(e) => set({ projectId: e.target.value })}>
            <option value="">Any active project</option>
            {activeProjects.map((p) => (
              <option key={p.id} value={p.id}>
                {p.title}
              </option>
            ))}
          </select>
        </label>
      )}
      <div className="content-form-grid">
        <LabelledInput label="Date*" type="date" field="date" value={form.date} onChange={(date) => set({ date })} />
        <LabelledInput label="Channel" field="channel" placeholder="Substack / X / LinkedIn" value={form.channel} onChange={(channel) => set({ channel })} />
        <LabelledInput label="Format" field="format" placeholder="newsletter / thread / post" value={form.format} onChange={(format) => set({ format })} />
        <LabelledInput label="Hook / Title*" field="hook" placeholder="Opening line or title" value={form.hook} onChange={(hook) => set({ hook })} />
        <label className="content-field">
          <span className="content-field-label">Status</span>
          <select className="content-select" data-field="status" value={form.status} onChange={(e) => set({ status: e.target.value })}>
            {STATUS_CYCLE.map((id) => {
              const s = statusStyle(id);
              return (
                <option key={id} value={id}>
                  {s.icon} {s.label}
                </option>
              );
            })}
          </select>
        </label>
      </div>
      <div className="content-form-actions">
        <button type="button" className="content-primary" onClick={onAdd}>
          Add
        </button>
        <button type="button" className="content-secondary" onClick={onCancel}>
          Cancel
        </button>
        {missing && (
          <span className="content-form-missing" role="alert" data-testid="calendar-add-missing">
            {missing}
          </span>
        )}
      </div>
    </div>
  );
}
