// "Drops": packageable artifacts of the project written to one of six templates, with an optional address and a
// version. A draft opens to be edited; a ready drop opens read-only. Either can be announced on the calendar.

import { asList, asText } from "../../vault/formats/fields";
import { ExternalLink as ExternalIcon } from "lucide-react";
import { useState } from "react";
import { ExternalLink } from "../../editor/ExternalLink";
import { clock } from "../../clock/clock";
import { openableUrl } from "../../editor/externalLinks";
import { RichTextarea } from "../../editor/RichTextarea";
import { randomId } from "../../vault/io/ids";
import { todayIso } from "../../vault/state/dates";

import type { ProjectEditing } from "../useProjectEditing";
import { CalendarControl, type CalendarLink } from "./CalendarControl";
import { FormActions, KindChoice, OutputHead, OutputRow, SaveButton } from "./OutputParts";
import { DROP_TEMPLATES, type Drop, type DropForm, EMPTY_DROP_FORM, dropFromForm, kindOf, openedDropForm, readyCounts, switchedBody } from "./outputTemplates";

interface EditBuffer {
  id: string;
  title: string;
  body: string;
  url: string;
  version: string;
}

export function DropsSection({ editing, calendar }: { editing: ProjectEditing; calendar: CalendarLink }) {
  const drops = asList<Drop>(editing.project.drops).filter((d) => d && typeof d === "object");
  const [formOpen, setFormOpen] = useState(false);
  const [form, setForm] = useState<DropForm>(EMPTY_DROP_FORM);
  const [expanded, setExpanded] = useState<string | null>(null);
  const [buffer, setBuffer] = useState<EditBuffer | null>(null);
  const counts = readyCounts(drops);
  const saveDrops = (next: Drop[]) => editing.save({ drops: next });

  const collapse = () => {
    setExpanded(null);
    setBuffer(null);
    calendar.close();
  };

  const toggleRow = (drop: Drop) => {
    if (expanded === drop.id) {
      collapse();
      return;
    }
    setExpanded(drop.id);
    if (drop.ready === true) {
      setBuffer(null);
      calendar.close();
    } else {
      setBuffer({ id: drop.id, title: asText(drop.title), body: asText(drop.body), url: asText(drop.url), version: asText(drop.version) });
    }
  };

  const toggleReady = (drop: Drop) => {
    const ready = drop.ready !== true;
    saveDrops(drops.map((d) => (d.id === drop.id ? { ...d, ready } : d)));
    if (ready) {
      setExpanded(null);
      setBuffer(null);
    }
    calendar.followReady("drop", asText(drop.title), ready);
  };

  const remove = (drop: Drop) => {
    saveDrops(drops.filter((d) => d.id !== drop.id));
    collapse();
  };

  const saveDraft = (drop: Drop) => {
    if (!buffer) return;
    const next: Drop = { ...drop, title: buffer.title.trim() || asText(drop.title), version: buffer.version.trim() || asText(drop.version) };
    const body = buffer.body.trim();
    const url = buffer.url.trim();
    if (body) next.body = body;
    else delete next.body;
    if (url) next.url = url;
    else delete next.url;
    saveDrops(drops.map((d) => (d.id === drop.id ? next : d)));
    collapse();
  };

  const saveNew = () => {
    const drop = dropFromForm(form, todayIso(clock.now()), randomId());
    if (!drop) return;
    saveDrops([drop, ...drops]);
    setForm(EMPTY_DROP_FORM);
    setFormOpen(false);
  };

  return (
    <section className="pj-card" data-testid="drops">
      <OutputHead
        title="Drops"
        counts={counts}
        addLabel="+ Add drop"
        onAdd={() => {
          if (!formOpen) setForm((f) => openedDropForm(f));
          setFormOpen(!formOpen);
        }}
      />

      {formOpen && (
        <div className="pj-output-form" data-testid="drop-form">
          <KindChoice
            kinds={DROP_TEMPLATES}
            chosen={form.template}
            onChoose={(key) => setForm((f) => ({ ...f, template: key, body: switchedBody(DROP_TEMPLATES, f.body, f.template, key) }))}
          />
          <input className="pj-input" placeholder="Drop title…" value={form.title} onChange={(e) => setForm((f) => ({ ...f, title: e.target.value }))} />
          <RichTextarea value={form.body} onValueChange={(body) => setForm((f) => ({ ...f, body }))} placeholder="Drop content…" minRows={8} />
          <div className="pj-button-row">
            <input className="pj-input" placeholder="URL (optional)" value={form.url} onChange={(e) => setForm((f) => ({ ...f, url: e.target.value }))} />
            <input className="pj-input pj-version" placeholder="Version" value={form.version} onChange={(e) => setForm((f) => ({ ...f, version: e.target.value }))} />
            <label className="pj-check">
              <input type="checkbox" checked={form.ready} onChange={(e) => setForm((f) => ({ ...f, ready: e.target.checked }))} /> Ready
            </label>
          </div>
          <FormActions onSave={saveNew} onCancel={() => setFormOpen(false)} />
        </div>
      )}

      {drops.length === 0 && !formOpen && <div className="pj-empty">No drops yet — packageable artifacts from this project will appear here.</div>}

      {drops.map((drop) => {
        const ready = drop.ready === true;
        const title = asText(drop.title);
        const url = openableUrl(asText(drop.url));
        const key = `drop-${drop.id}`;
        return (
          <OutputRow
            key={drop.id}
            testId="drop"
            open={expanded === drop.id}
            date={asText(drop.date)}
            kind={kindOf(DROP_TEMPLATES, drop.template)}
            title={title}
            extras={<span className="pj-mono pj-muted">v{asText(drop.version)}</span>}
            after={
              url && (
                <ExternalLink url={url} className="pj-icon-btn" aria-label="Open drop link" title={url}>
                  <ExternalIcon size={13} />
                </ExternalLink>
              )
            }
            ready={ready}
            removeLabel="Remove drop"
            onToggleOpen={() => toggleRow(drop)}
            onToggleReady={() => toggleReady(drop)}
            onRemove={() => remove(drop)}
          >
            {ready ? (
              <>
                <pre className="pj-pre">{asText(drop.body) || "No content written."}</pre>
                <CalendarControl link={calendar} controlKey={key} kind="drop" title={title} />
              </>
            ) : (
              buffer && (
                <>
                  <input className="pj-input" aria-label="Drop title" value={buffer.title} onChange={(e) => setBuffer({ ...buffer, title: e.target.value })} />
                  <RichTextarea value={buffer.body} onValueChange={(body) => setBuffer((b) => (b ? { ...b, body } : b))} minRows={8} />
                  <div className="pj-button-row">
                    <input className="pj-input" placeholder="URL (optional)" value={buffer.url} onChange={(e) => setBuffer({ ...buffer, url: e.target.value })} />
                    <input className="pj-input pj-version" placeholder="Version" value={buffer.version} onChange={(e) => setBuffer({ ...buffer, version: e.target.value })} />
                  </div>
                  <div className="pj-button-row">
                    <SaveButton onSave={() => saveDraft(drop)} />
                    <CalendarControl link={calendar} controlKey={key} kind="drop" title={buffer.title || title} />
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
