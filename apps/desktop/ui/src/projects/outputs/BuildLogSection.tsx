// "Build Logs": dated entries written to one of six structures, newest first. A draft opens to be edited; a ready
// entry opens read-only. Either can be announced on the content calendar.

import { asList, asText } from "../../vault/formats/fields";
import { Sparkles } from "lucide-react";
import { useState } from "react";
import { clock } from "../../clock/clock";
import { RichTextarea } from "../../editor/RichTextarea";
import type { BuildLogEntry } from "../../vault/formats/types";
import { todayIso } from "../../vault/state/dates";

import type { ProjectEditing } from "../useProjectEditing";
import { CalendarControl, type CalendarLink } from "./CalendarControl";
import { FormActions, KindChoice, OutputHead, OutputRow, SaveButton } from "./OutputParts";
import {
  BUILD_LOG_STRUCTURES,
  EMPTY_ENTRY_FORM,
  type EntryForm,
  entryFromForm,
  kindOf,
  openedEntryForm,
  readyCounts,
  switchedBody,
} from "./outputTemplates";

interface EditBuffer {
  position: number;
  title: string;
  body: string;
}

export function BuildLogSection({ editing, calendar }: { editing: ProjectEditing; calendar: CalendarLink }) {
  const log = asList<BuildLogEntry>(editing.project.buildLog);
  const [formOpen, setFormOpen] = useState(false);
  const [form, setForm] = useState<EntryForm>(EMPTY_ENTRY_FORM);
  const [expanded, setExpanded] = useState<number | null>(null);
  const [buffer, setBuffer] = useState<EditBuffer | null>(null);
  const counts = readyCounts(log);
  const saveLog = (buildLog: BuildLogEntry[]) => editing.save({ buildLog });

  const collapse = () => {
    setExpanded(null);
    setBuffer(null);
    calendar.close();
  };

  const toggleRow = (position: number) => {
    if (expanded === position) {
      collapse();
      return;
    }
    const entry = log[position];
    setExpanded(position);
    if (entry.ready === true) {
      setBuffer(null);
      calendar.close();
    } else {
      setBuffer({ position, title: asText(entry.title), body: asText(entry.body) });
    }
  };

  const toggleReady = (position: number) => {
    const entry = log[position];
    const ready = entry.ready !== true;
    saveLog(log.map((e, i) => (i === position ? { ...e, ready } : e)));
    if (ready) {
      setExpanded(null);
      setBuffer(null);
    }
    calendar.followReady("build-log", asText(entry.title), ready);
  };

  const remove = (position: number) => {
    saveLog(log.filter((_, i) => i !== position));
    collapse();
  };

  const saveDraft = (position: number) => {
    if (!buffer) return;
    const old = log[position];
    const next: BuildLogEntry = { ...old, title: buffer.title.trim() || asText(old.title) };
    const body = buffer.body.trim();
    if (body) next.body = body;
    else delete next.body;
    saveLog(log.map((e, i) => (i === position ? next : e)));
    collapse();
  };

  const saveNew = () => {
    const entry = entryFromForm(form, todayIso(clock.now()));
    if (!entry) return;
    saveLog([entry, ...log]);
    setForm(EMPTY_ENTRY_FORM);
    setFormOpen(false);
  };

  return (
    <section className="pj-card" data-testid="build-logs">
      <OutputHead
        title="Build Logs"
        counts={counts}
        addLabel="+ Add entry"
        onAdd={() => {
          if (!formOpen) setForm((f) => openedEntryForm(f, log.length === 0));
          setFormOpen(!formOpen);
        }}
      />

      {formOpen && (
        <div className="pj-output-form" data-testid="entry-form">
          <KindChoice
            kinds={BUILD_LOG_STRUCTURES}
            chosen={form.structure}
            onChoose={(key) => setForm((f) => ({ ...f, structure: key, body: switchedBody(BUILD_LOG_STRUCTURES, f.body, f.structure, key) }))}
          />
          <input className="pj-input" placeholder="Entry title…" value={form.title} onChange={(e) => setForm((f) => ({ ...f, title: e.target.value }))} />
          <RichTextarea value={form.body} onValueChange={(body) => setForm((f) => ({ ...f, body }))} placeholder="Entry body…" minRows={8} />
          <div className="pj-button-row">
            <label className="pj-check">
              <input type="checkbox" checked={form.ready} onChange={(e) => setForm((f) => ({ ...f, ready: e.target.checked }))} /> Ready
            </label>
            <label className="pj-check">
              <input type="checkbox" checked={form.insightCandidate} onChange={(e) => setForm((f) => ({ ...f, insightCandidate: e.target.checked }))} />
              <Sparkles size={12} aria-hidden /> Insight candidate
            </label>
          </div>
          <FormActions onSave={saveNew} onCancel={() => setFormOpen(false)} />
        </div>
      )}

      {log.length === 0 && !formOpen && <div className="pj-empty">No build log entries yet. Start with the Project Storyline.</div>}

      {log.map((entry, position) => {
        const ready = entry.ready === true;
        const title = asText(entry.title);
        const key = `log-${position}`;
        return (
          <OutputRow
            key={position}
            testId="build-log-entry"
            open={expanded === position}
            date={asText(entry.date)}
            kind={kindOf(BUILD_LOG_STRUCTURES, entry.structure)}
            title={title}
            extras={
              entry.insightCandidate === true && (
                <span title="Insight candidate" className="pj-accent">
                  <Sparkles size={12} aria-label="Insight candidate" />
                </span>
              )
            }
            ready={ready}
            removeLabel="Remove entry"
            onToggleOpen={() => toggleRow(position)}
            onToggleReady={() => toggleReady(position)}
            onRemove={() => remove(position)}
          >
            {ready ? (
              <>
                <pre className="pj-pre">{asText(entry.body) || "No body written."}</pre>
                <CalendarControl link={calendar} controlKey={key} kind="build-log" title={title} />
              </>
            ) : (
              buffer && (
                <>
                  <input className="pj-input" aria-label="Entry title" value={buffer.title} onChange={(e) => setBuffer({ ...buffer, title: e.target.value })} />
                  <RichTextarea value={buffer.body} onValueChange={(body) => setBuffer((b) => (b ? { ...b, body } : b))} minRows={8} />
                  <div className="pj-button-row">
                    <SaveButton onSave={() => saveDraft(position)} />
                    <CalendarControl link={calendar} controlKey={key} kind="build-log" title={buffer.title || title} />
                  </div>
                </>
              )
            )}
          </OutputRow>
        );
      })}
    </section>
  );
}
