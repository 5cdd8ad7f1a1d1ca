// "→ Add to Calendar" under an expanded build-log entry or drop: a date (today by default) and a channel, suggested
// from the channels the calendar already uses. One form is open at a time on the tab.

import type { OutputKind } from "./calendarEntries";
import { DateField } from "../../widgets/DateField";

export interface CalendarForm {
  key: string;
  date: string;
  channel: string;
}

/** What the two sections of the tab share: the one open form, adding to the calendar, following the ready mark. */
export interface CalendarLink {
  form: CalendarForm | null;
  channels: readonly string[];
  open(key: string): void;
  change(form: CalendarForm): void;
  close(): void;
  add(kind: OutputKind, title: string, form: CalendarForm): void;
  followReady(kind: OutputKind, title: string, ready: boolean): void;
}

export interface CalendarControlProps {
  link: CalendarLink;
  controlKey: string;
  kind: OutputKind;
  /** The hook the calendar entry gets. */
  title: string;
}

export function CalendarControl({ link, controlKey, kind, title }: CalendarControlProps) {
  const form = link.form;
  if (!form || form.key !== controlKey) {
    return (
      <button type="button" className="pj-link-btn" onClick={() => link.open(controlKey)}>
        → Add to Calendar
      </button>
    );
  }
  return (
    <div className="pj-calendar-form">
      <DateField className="pj-input pj-date" aria-label="Calendar date" value={form.date} onChange={(date) => link.change({ ...form, date })} />
      <input
        className="pj-input"
        list="cal-ch-picker"
        placeholder="Channel (e.g. Newsletter)"
        value={form.channel}
        onChange={(e) => link.change({ ...form, channel: e.target.value })}
      />
      <datalist id="cal-ch-picker">
        {link.channels.map((c) => (
          <option key={c} value={c} />
        ))}
      </datalist>
      <button type="button" className="pj-btn pj-btn-small" onClick={() => link.add(kind, title, form)}>
        Add
      </button>
      <button type="button" className="pj-icon-btn" aria-label="Close calendar form" onClick={link.close}>
        ×
      </button>
    </div>
  );
}
