// Maps of content: clusters of connection notes that share a topic tag, from candidate to confirmed map to archive.

import { useMemo, useState } from "react";
import { useTextToAdd } from "../widgets/useTextToAdd";
import type { Connection, Insight, Moc } from "../vault/formats/types";
import { noteLabel } from "../vault/formats/noteKinds";
import type { ActiveNote } from "../vault/store/storeTypes";
import { useVault } from "../vault/store/VaultProvider";
import { NOTES_SHOWN, contributingConnections, sourceInsights, staleBannerCount, staleMocs } from "./mocModel";
import { NoteSection } from "../notes/NoteSection";
import "../notes/notes.css";
import "./mocs.css";
import { countText } from "../widgets/countText";

export interface MOCViewProps {
  onOpenNote: (connection: ActiveNote) => void;
  onOpenInsight: (insight: ActiveNote) => void;
}

export function MOCView({ onOpenNote, onOpenInsight }: MOCViewProps) {
  const { vault, noteFiles, confirmMoc, dismissMocCandidate, archiveMoc, updateMoc, deleteMoc } = useVault();
  const [bannerDismissed, setBannerDismissed] = useState(false);
  // Question lists the user edited in this view, shown from here on until the view closes.
  const [questions, setQuestions] = useState<Record<string, string[]>>({});

  // Every map that is not archived stands with the active ones, so the view shows each map the sidebar counts.
  const active = vault.mocs.filter((m) => m.status !== "archived");
  const archived = vault.mocs.filter((m) => m.status === "archived");
  const stale = useMemo(() => staleMocs(vault.mocs), [vault.mocs]);
  const candidates = vault.moc_candidates;

  const setQuestionList = (moc: Moc, list: string[]) => {
    setQuestions((q) => ({ ...q, [moc.id]: list }));
    updateMoc({ ...moc, questions: list });
  };

  return (
    <div className="k-view mocs-view velmora-view" data-testid="mocs-view">
      <header className="k-header">
        <div>
          <div className="caps-label-small mocs-label">Knowledge Architecture</div>
          <h1 className="k-title">Maps of Content</h1>
        </div>
      </header>

      {stale.length > 0 && !bannerDismissed && (
        <div className="mocs-banner" data-testid="mocs-review-banner">
          <span className="mocs-hex">⬡</span>
          <span>
            <b>{staleBannerCount(stale.length)}</b> haven't been reviewed in 90+ days. Worth reviewing whether they still reflect your thinking.
          </span>
          <button type="button" className="k-link-btn" onClick={() => setBannerDismissed(true)}>
            Dismiss
          </button>
        </div>
      )}

      {candidates.length > 0 && (
        <NoteSection title="Emerging Clusters" testId="mocs-candidates">
          {candidates.map((c) => (
            <div key={c.id} className="mocs-candidate" data-testid="moc-candidate">
              <span className="mocs-hex">⬡</span>
              <span className="mocs-candidate-theme">
                MOC Candidate: <b>{c.theme}</b>
              </span>
              <span className="mocs-candidate-count">{c.count} Connection Notes</span>
              <button type="button" className="k-btn k-btn--knowledge" onClick={() => confirmMoc(c.id)}>
                Confirm
              </button>
              <button type="button" className="k-btn k-btn--ghost" onClick={() => dismissMocCandidate(c.id)}>
                Dismiss
              </button>
            </div>
          ))}
        </NoteSection>
      )}

      {active.length === 0 && candidates.length === 0 && (
        <div className="k-muted mocs-empty">
          No MOCs yet. MOCs emerge when 3+ Connection Notes share a topic tag. Add topic tags in the Connection editor.
        </div>
      )}

      {active.map((moc) => (
        <MocCard
          key={moc.id}
          moc={moc}
          connections={vault.connections}
          insights={vault.insights}
          questions={questions[moc.id] ?? (Array.isArray(moc.questions) ? moc.questions : [])}
          onQuestions={(list) => setQuestionList(moc, list)}
          onArchive={() => archiveMoc(moc.id)}
          onOpenNote={onOpenNote}
          onOpenInsight={onOpenInsight}
        />
      ))}

      {archived.length > 0 && (
        <section className="k-section mocs-archived" data-testid="mocs-archived">
          <h3 className="k-section-title">Archived</h3>
          {archived.map((moc) => (
            <div key={moc.id} className="mocs-archived-row" data-testid="moc-archived">
              <span className="mocs-tag">{moc.tag}</span>
              <span className="mocs-theme">{noteLabel("moc", moc, noteFiles)}</span>
              <span className="k-muted">archived</span>
              <button type="button" className="k-btn k-btn--ghost" onClick={() => updateMoc({ ...moc, status: "active" })}>
                Restore
              </button>
              <button type="button" className="k-btn k-btn--danger-text" onClick={() => deleteMoc(moc.id)}>
                Delete
              </button>
            </div>
          ))}
        </section>
      )}
    </div>
  );
}

interface MocCardProps {
  moc: Moc;
  connections: readonly Connection[];
  insights: readonly Insight[];
  questions: string[];
  onQuestions: (list: string[]) => void;
  onArchive: () => void;
  onOpenNote: (connection: ActiveNote) => void;
  onOpenInsight: (insight: ActiveNote) => void;
}

function MocCard({ moc, connections, insights, questions, onQuestions, onArchive, onOpenNote, onOpenInsight }: MocCardProps) {
  const { noteFiles } = useVault();
  const [open, setOpen] = useState(false);
  const [showAll, setShowAll] = useState(false);
  const newQuestion = useTextToAdd((text) => onQuestions([...questions, text]));
  const notes = contributingConnections(moc, connections);
  const shown = showAll ? notes : notes.slice(0, NOTES_SHOWN);

  return (
    <div className="mocs-card" data-testid="moc-card" data-id={moc.id}>
      <button type="button" className="mocs-card-header" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
        <span className="mocs-tag">MOC · {moc.tag}</span>
        <span className="mocs-theme">{noteLabel("moc", moc, noteFiles)}</span>
        <span className="mocs-count">{countText(notes.length, "note")}</span>
        <span className="mocs-toggle">{open ? "▲" : "▼"}</span>
      </button>
      {open && (
        <div className="mocs-card-body">
          <div className="k-field-label">Contributing Notes</div>
          {notes.length === 0 && <div className="k-muted">No connection notes loaded.</div>}
          {shown.map((c) => (
            <div key={c.id} className="mocs-note" data-testid="moc-note">
              <button type="button" className="mocs-note-title" onClick={() => onOpenNote(c as unknown as ActiveNote)}>
                {noteLabel("connection", c, noteFiles)}
              </button>
              {c.bridge && <div className="mocs-note-bridge">"{c.bridge}"</div>}
              {sourceInsights(c, insights).map((i) => (
                <button key={i.id} type="button" className="mocs-note-source" onClick={() => onOpenInsight(i as unknown as ActiveNote)}>
                  ↳ {noteLabel("insight", i, noteFiles)}
                </button>
              ))}
            </div>
          ))}
          {notes.length > NOTES_SHOWN && (
            <button type="button" className="k-link-btn" onClick={() => setShowAll((s) => !s)}>
              {showAll ? "Show less" : `Show all ${notes.length} →`}
            </button>
          )}

          <div className="k-field-label">Open Questions</div>
          {questions.map((q, i) => (
            <div key={i} className="mocs-question" data-testid="moc-question">
              <span className="mocs-question-sign">?</span>
              <span>{q}</span>
              <button type="button" className="k-icon-btn" aria-label="Remove question" onClick={() => onQuestions(questions.filter((_, at) => at !== i))}>
                ×
              </button>
            </div>
          ))}
          <input className="k-input" {...newQuestion.field} placeholder="Add a question…" aria-label="Add a question" />
          <div className="mocs-card-actions">
            <button type="button" className="k-btn k-btn--ghost" onClick={onArchive}>
              Archive
            </button>
          </div>
        </div>
      )}
    </div>
  );
}

export default MOCView;
