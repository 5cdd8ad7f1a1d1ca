// "Content Calendar": the planned pieces, filtered, added, advanced, published, copied and deleted.

import { Calendar, Copy } from "lucide-react";
import { useEffect, useState } from "react";
import { randomId } from "../vault/io/ids";
import { useVault } from "../vault/store/VaultProvider";
import {
  CALENDAR_FILTERS,
  EMPTY_CALENDAR_FORM,
  copySource,
  filterCalendar,
  missingForAdd,
  newCalendarEntry,
  rowTint,
  weekSpan,
  type CalendarFilter,
  type CalendarForm,
} from "./calendar";
import { CalendarAddForm } from "./CalendarAddForm";
import { SectionHeading } from "./SectionHeading";
import { shortTypeBadge } from "./statuses";
import { StatusButton } from "./StatusButton";
import { TypeBadge } from "./TypeBadge";
import { useCalendarActions } from "./useCalendarActions";
import { useCopyFlash } from "./useCopyFlash";
import { shownDate } from "../widgets/shownDate";

export interface CalendarSectionProps {
  /** Changes whenever the stored audience or promise changes: the add form then closes. */
  formsReset: string;
}

export function CalendarSection({ formsReset }: CalendarSectionProps) {
  const { vault, navigate } = useVault();
  const actions = useCalendarActions();
  const { copiedId, copyToClipboard } = useCopyFlash();
  const [filter, setFilter] = useState<CalendarFilter>("upcoming");
  const [formOpen, setFormOpen] = useState(false);
  const [form, setForm] = useState<CalendarForm>(EMPTY_CALENDAR_FORM);

  useEffect(() => setFormOpen(false), [formsReset]);
  // An "Add" that cannot add says what is missing, until the form has it or closes.
  const [addTried, setAddTried] = useState(false);
  useEffect(() => {
    if (!formOpen) setAddTried(false);
  }, [formOpen]);

  const calendar = vault.content.calendar;
  const span = weekSpan();
  const rows = filterCalendar(calendar, filter, span.today);
  const activeProjects = vault.projects.filter((p) => p.status === "active");

  const add = () => {
    const entry = newCalendarEntry(form, randomId());
    if (!entry) {
      setAddTried(true);
      return;
    }
    actions.add(entry);
    setForm(EMPTY_CALENDAR_FORM);
    setFormOpen(false);
  };

  return (
    <section className="content-section content-card" data-testid="calendar">
      <SectionHeading icon={Calendar} text=" Content Calendar">
        {CALENDAR_FILTERS.map((f) => (
          <button
            type="button"
            key={f}
            className={`content-filter${filter === f ? " content-filter--on" : ""}`}
            aria-pressed={filter === f}
            onClick={() => setFilter(f)}
          >
            {f}
          </button>
        ))}
        <button type="button" className="content-link-button" onClick={() => setFormOpen(!formOpen)}>
          + Add entry
        </button>
      </SectionHeading>
      {formOpen && (
        <CalendarAddForm
          form={form}
          onChange={setForm}
          activeProjects={activeProjects}
          missing={addTried ? missingForAdd(form) : null}
          onAdd={add}
          onCancel={() => setFormOpen(false)}
        />
      )}
      {calendar.length === 0 && !formOpen ? (
        <p className="content-empty">Calendar empty — add entries above.</p>
      ) : rows.length === 0 ? (
        <p className="content-empty">No {filter} entries.</p>
      ) : (
        <table className="content-table">
          <thead>
            <tr>
              <th>Date</th>
              <th>Channel</th>
              <th>Format</th>
              <th>Hook / Title</th>
              <th>Status</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {rows.map((entry) => {
              const tint = rowTint(entry, span);
              return (
                <tr
                  key={entry.id}
                  className={`content-row${tint ? ` content-row--${tint}` : ""}`}
                  data-entry-id={entry.id}
                  onClick={() => navigate("content-editor", entry)}
                >
                  <td className="content-date">{shownDate(entry.date)}</td>
                  <td>{entry.channel}</td>
                  <td>
                    {entry.format} <TypeBadge text={shortTypeBadge(entry)} stream={entry.stream} />
                  </td>
                  <td className="content-row-hook">{entry.hook}</td>
                  <td>
                    <StatusButton status={entry.status} onAdvance={() => actions.advance(entry)} />
                  </td>
                  <td className="content-row-actions" onClick={(e) => e.stopPropagation()}>
                    {entry.status === "ready" && (
                      <button type="button" className="content-icon-button content-publish" aria-label="Publish" onClick={() => actions.publish(entry)}>
                        ✓
                      </button>
                    )}
                    <button
                      type="button"
                      className={`content-icon-button${copiedId === entry.id ? " content-copied" : ""}`}
                      title="Copy to clipboard"
                      aria-label="Copy to clipboard"
                      onClick={() => void copyToClipboard(entry.id, copySource(entry))}
                    >
                      <Copy size={12} aria-hidden />
                    </button>
                    <button type="button" className="content-icon-button" aria-label="Delete entry" onClick={() => actions.remove(entry)}>
                      ×
                    </button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
    </section>
  );
}
