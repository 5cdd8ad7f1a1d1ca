// "→ Add to Calendar" under an expanded build-log entry or drop: a date (today by default) and a channel, suggested
// from the channels the calendar already uses. One form is open at a time on the tab.

export interface CalendarForm {
  key: string;
  date: string;
  channel: string;
}

export interface CalendarControlProps {
  controlKey: string;
  form: CalendarForm | null;
  channels: readonly string[];
  onOpen: (key: string) => void;
  onChange: (form: CalendarForm) => void;
  onAdd: (form: CalendarForm) => void;
  onClose: () => void;
}

export function CalendarControl({ controlKey, form, channels, onOpen, onChange, onAdd, onClose }: CalendarControlProps) {
  if (!form || form.key !== controlKey) {
    return (
      <button type="button" className="pj-link-btn" onClick={() => onOpen(controlKey)}>
        → Add to Calendar
      </button>
    );
  }
  return (
    <div className="pj-calendar-form">
      <input
        type="date"
        className="pj-input pj-date"
        aria-label="Calendar date"
        value={form.date}
        onChange={(e) => onChange({ ...form, date: e.target.value })}
      />
      <input
        className="pj-input"
        list="cal-ch-picker"
        placeholder="Channel (e.g. Newsletter)"
        value={form.channel}
        onChange={(e) => onChange({ ...form, channel: e.target.value })}
      />
      <datalist id="cal-ch-picker">
        {channels.map((c) => (
          <option key={c} value={c} />
        ))}
      </datalist>
      <button type="button" className="pj-btn pj-btn-small" onClick={() => onAdd(form)}>
        Add
      </button>
      <button type="button" className="pj-icon-btn" aria-label="Close calendar form" onClick={onClose}>
        ×
      </button>
    </div>
  );
}
