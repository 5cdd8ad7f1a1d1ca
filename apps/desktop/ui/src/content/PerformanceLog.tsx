// "Performance Log": what each published piece achieved, and the way back into the feed for strong signals.

import { ChartNoAxesColumn } from "lucide-react";
import { useState } from "react";
import { confirmBox } from "../bridge/windowBridge";
import { randomId } from "../vault/io/ids";
import type { PerformanceEntry } from "../vault/state/contentTypes";
import { useVault } from "../vault/store/VaultProvider";
import {
  EMPTY_LOG_FORM,
  formatCount,
  newPerformanceEntry,
  newestFirst,
  samePiece,
  signalCapture,
  withFlag,
  withMetrics,
  type LogForm,
  type Metrics,
  type PieceKey,
} from "./performanceLog";
import { LabelledInput } from "./FormFields";
import { SectionHeading } from "./SectionHeading";
import { shownDate } from "../widgets/shownDate";

export function PerformanceLog() {
  const { vault, saveContent, addFeedItem, deletePerformanceEntry } = useVault();
  const performance = vault.content.performance;
  const [formOpen, setFormOpen] = useState(false);
  const [form, setForm] = useState<LogForm>(EMPTY_LOG_FORM);
  const [editing, setEditing] = useState<{ piece: PieceKey; metrics: Metrics } | null>(null);
  const set = (patch: Partial<LogForm>) => setForm({ ...form, ...patch });

  const log = () => {
    const entry = newPerformanceEntry(form);
    if (!entry) return;
    saveContent({ performance: [entry, ...performance] });
    setForm(EMPTY_LOG_FORM);
    setFormOpen(false);
  };

  const remove = async (entry: PerformanceEntry) => {
    let ok = false;
    try {
      ok = await confirmBox(`Delete performance log for "${entry.title}"?`, "Delete", "warning");
    } catch (e) {
      console.error("Delete confirmation failed:", e);
    }
    if (!ok) return;
    deletePerformanceEntry(entry);
    setEditing((current) => (current && samePiece(current.piece, entry) ? null : current));
  };

  const flag = (entry: PerformanceEntry) => {
    addFeedItem(signalCapture(entry, randomId()));
    saveContent({ performance: withFlag(performance, entry) });
  };

  const entries = newestFirst(performance);
  return (
    <section className="content-section content-card" data-testid="performance-log">
      <SectionHeading icon={ChartNoAxesColumn} text=" Performance Log">
        <button type="button" className="content-link-button" onClick={() => setFormOpen(!formOpen)}>
          {formOpen ? "Cancel" : "+ Log entry"}
        </button>
      </SectionHeading>
      {formOpen && (
        <div className="content-add-form velmora-slide-down" data-testid="log-form">
          <LabelledInput
            label="Piece title*"
            field="title"
            autoFocus
            placeholder="Newsletter — Why Systems Beat Willpower"
            value={form.title}
            onChange={(title) => set({ title })}
          />
          <div className="content-form-grid">
            <LabelledInput label="Date*" type="date" field="date" value={form.date} onChange={(date) => set({ date })} />
            <LabelledInput label="Channel" field="channel" placeholder="Substack / X / LinkedIn" value={form.channel} onChange={(channel) => set({ channel })} />
            <LabelledInput label="Reach (opens / views)" type="number" field="reach" placeholder="0" value={form.reach} onChange={(reach) => set({ reach })} />
            <LabelledInput
              label="Engagement (clicks / replies)"
              type="number"
              field="engagement"
              placeholder="0"
              value={form.engagement}
              onChange={(engagement) => set({ engagement })}
            />
          </div>
          <LabelledInput
            label="Notes (signal interpretation)"
            field="notes"
            placeholder="Hook worked, body thin — replies surfaced Big Idea candidate"
            value={form.notes}
            onChange={(notes) => set({ notes })}
          />
          <div className="content-form-actions">
            <button type="button" className="content-primary" onClick={log}>
              Log
            </button>
          </div>
        </div>
      )}
      {entries.length === 0 && !formOpen && <p className="content-empty">No entries yet — log after every publish.</p>}
      <ul className="content-log-list">
        {entries.map((entry, i) => {
          const edit = editing && samePiece(editing.piece, entry) ? editing : null;
          const setMetrics = (patch: Partial<Metrics>) => edit && setEditing({ ...edit, metrics: { ...edit.metrics, ...patch } });
          return (
            <li key={`${entry.date}\u0000${entry.title}\u0000${i}`} className="content-log-entry" data-testid="log-entry">
              <div className="content-card-row">
                <span className="content-card-title">{entry.title}</span>
                <span className="content-log-tools">
                  <span className="content-meta">{shownDate(entry.date)}</span>
                  {!edit && (
                    <button
                      type="button"
                      className="content-link-button"
                      onClick={() =>
                        setEditing({
                          piece: { title: entry.title, date: entry.date },
                          metrics: { reach: String(entry.opens ?? 0), engagement: String(entry.clicks ?? 0), note: entry.note ?? "" },
                        })
                      }
                    >
                      Edit
                    </button>
                  )}
                  <button type="button" className="content-icon-button" title="Delete entry" aria-label="Delete entry" onClick={() => void remove(entry)}>
                    ×
                  </button>
                </span>
              </div>
              {edit ? (
                <div className="content-log-edit">
                  <div className="content-form-grid">
                    <LabelledInput label="Reach" type="number" field="edit-reach" value={edit.metrics.reach} onChange={(reach) => setMetrics({ reach })} />
                    <LabelledInput
                      label="Engagement"
                      type="number"
                      field="edit-engagement"
                      value={edit.metrics.engagement}
                      onChange={(engagement) => setMetrics({ engagement })}
                    />
                  </div>
                  <LabelledInput
                    label="Note"
                    field="edit-note"
                    placeholder="Observation, what landed, why it worked…"
                    value={edit.metrics.note}
                    onChange={(note) => setMetrics({ note })}
                  />
                  <div className="content-form-actions">
                    <button
                      type="button"
                      className="content-primary"
                      onClick={() => {
                        saveContent({ performance: withMetrics(performance, edit.piece, edit.metrics) });
                        setEditing(null);
                      }}
                    >
                      Save
                    </button>
                    <button type="button" className="content-secondary" onClick={() => setEditing(null)}>
                      Cancel
                    </button>
                  </div>
                </div>
              ) : (
                <>
                  <div className="content-meta">
                    {entry.platform} · {formatCount(entry.opens)} reach · {formatCount(entry.clicks)} engagement
                  </div>
                  {entry.note && <p className="content-log-note">{entry.note}</p>}
                  <button
                    type="button"
                    className="content-link-button content-flag"
                    disabled={entry.flaggedAsInsight === true}
                    onClick={() => flag(entry)}
                  >
                    {entry.flaggedAsInsight === true ? "Flagged as insight ✓" : "Flag signal as insight candidate →"}
                  </button>
                </>
              )}
            </li>
          );
        })}
      </ul>
    </section>
  );
}
