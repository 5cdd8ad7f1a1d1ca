// One dated log of a project: today's text, and the older entries (five listed, the rest behind a button), each
// opening to its own text. Every text is a buffer saved when its field is left or with Ctrl+S.

import { useEffect, useState } from "react";
import { clock } from "../../clock/clock";
import { RichTextarea } from "../../editor/RichTextarea";
import { localDateIso } from "../../vault/state/dates";
import type { ProjectEditing } from "../useProjectEditing";
import { OLDER_SHOWN, bodyFor, logDateLabel, logEntriesOf, olderButtonLabel, olderEntries, withLogText } from "./datedLogs";

export interface DatedLogProps {
  editing: ProjectEditing;
  field: "researchLog" | "ideasLog";
  title: string;
  hint: string;
  placeholder: string;
}

export function DatedLog({ editing, field, title, hint, placeholder }: DatedLogProps) {
  const log = logEntriesOf(editing.project[field]);
  const today = localDateIso(clock.now());
  const [buffers, setBuffers] = useState<Record<string, string>>({});
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const [showAll, setShowAll] = useState(false);

  useEffect(() => {
    if (!editing.typedSinceReload()) setBuffers({});
  }, [editing.revision]);

  const valueFor = (date: string) => buffers[date] ?? bodyFor(log, date);
  const change = (date: string, text: string) => {
    setBuffers((b) => ({ ...b, [date]: text }));
    editing.markEdited();
  };
  const saveDate = (date: string) => {
    const text = buffers[date];
    const next = text === undefined ? null : withLogText(logEntriesOf(editing.current()[field]), date, text);
    if (next) editing.save({ [field]: next });
    else editing.clearEdited();
  };
  const toggle = (date: string) =>
    setExpanded((set) => {
      const next = new Set(set);
      if (!next.delete(date)) next.add(date);
      return next;
    });

  const older = olderEntries(log, today);
  const listed = showAll ? older : older.slice(0, OLDER_SHOWN);
  const hidden = older.length - OLDER_SHOWN;

  return (
    <section className="pj-card pj-log" data-testid={field}>
      <div className="pj-section-title">{title}</div>
      <div className="pj-hint">{hint}</div>
      <div className="caps-label">Today</div>
      <RichTextarea
        value={valueFor(today)}
        onValueChange={(text) => change(today, text)}
        onBlur={() => saveDate(today)}
        onCtrlSSubmit={() => saveDate(today)}
        placeholder={placeholder}
        minRows={3}
      />
      {listed.map((entry) => {
        const open = expanded.has(entry.date);
        return (
          <div key={entry.date} className="pj-log-entry">
            <button type="button" className="pj-log-toggle" aria-expanded={open} onClick={() => toggle(entry.date)}>
              <span>{open ? "▼" : "▶"}</span> {logDateLabel(entry.date)}
            </button>
            {open && (
              <RichTextarea
                value={valueFor(entry.date)}
                onValueChange={(text) => change(entry.date, text)}
                onBlur={() => saveDate(entry.date)}
                onCtrlSSubmit={() => saveDate(entry.date)}
                minRows={2}
              />
            )}
          </div>
        );
      })}
      {hidden > 0 && (
        <button type="button" className="pj-link-btn" onClick={() => setShowAll((s) => !s)}>
          {olderButtonLabel(hidden, showAll)}
        </button>
      )}
    </section>
  );
}
