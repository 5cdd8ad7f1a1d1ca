// Links the open insight to another one, with a direction and the reason the link matters.

import { useState } from "react";
import type { Insight, LinkDirection } from "../vault/formats/types";
import { useVault } from "../vault/store/VaultProvider";
import { useNoteLabel } from "../notes/useNoteLabel";
import "../notes/notes.css";
import "./insights.css";

export const LINK_CANDIDATES_SHOWN = 8;

const DIRECTIONS: readonly { value: LinkDirection; label: string }[] = [
  { value: "lateral", label: "⟷ lateral" },
  { value: "downstream", label: "↓ downstream" },
  { value: "upstream", label: "↑ upstream" },
];

export interface LinkReasonModalProps {
  onClose: () => void;
  onSave: (link: { to: Insight; reason: string; direction: LinkDirection }) => void;
}

/** Up to eight insights other than the open one whose name (`noteLabel`) holds the search, any case. */
export function linkCandidates(insights: readonly Insight[], activeId: string | undefined, search: string, label: (insight: Insight) => string): Insight[] {
  const needle = search.toLowerCase();
  return insights.filter((i) => i.id !== activeId && label(i).toLowerCase().includes(needle)).slice(0, LINK_CANDIDATES_SHOWN);
}

export function LinkReasonModal({ onClose, onSave }: LinkReasonModalProps) {
  const { vault, activeNote } = useVault();
  const noteLabel = useNoteLabel();
  const label = (insight: Insight) => noteLabel("insight", insight);
  const [search, setSearch] = useState("");
  const [target, setTarget] = useState<Insight | null>(null);
  const [direction, setDirection] = useState<LinkDirection>("lateral");
  const [reason, setReason] = useState("");

  const candidates = search !== "" && !target ? linkCandidates(vault.insights, activeNote?.id, search, label) : [];
  const canAdd = target !== null && reason.trim() !== "";

  const add = () => {
    if (!target || reason.trim() === "") return;
    onSave({ to: target, reason, direction });
    onClose();
  };

  return (
    <div className="shell-overlay modal-overlay link-overlay velmora-fade" onMouseDown={onClose}>
      <div className="modal-box link-modal velmora-modal" role="dialog" aria-label="Link Note" data-testid="link-modal" onMouseDown={(e) => e.stopPropagation()}>
        <div className="link-modal-title">Link Note</div>
        <div className="link-modal-subtitle">Connect to another insight</div>

        <label className="k-field-label" htmlFor="link-target-search">
          Target Note
        </label>
        <input
          id="link-target-search"
          className="k-input"
          value={search}
          autoFocus
          placeholder="Search insight notes…"
          onChange={(e) => {
            setSearch(e.target.value);
            setTarget(null);
          }}
        />
        {search !== "" && !target && (
          <div className="link-candidates" data-testid="link-candidates">
            {candidates.length === 0 ? (
              <div className="k-muted">No notes found</div>
            ) : (
              candidates.map((c) => (
                <button
                  key={c.id}
                  type="button"
                  className="link-candidate"
                  onClick={() => {
                    setTarget(c);
                    setSearch(label(c));
                  }}
                >
                  <span className="link-candidate-status">{c.status}</span>
                  <span>{label(c)}</span>
                </button>
              ))
            )}
          </div>
        )}
        {target && (
          <div className="link-chosen" data-testid="link-chosen">
            <span>✓ {label(target)}</span>
            <button
              type="button"
              className="k-icon-btn"
              aria-label="Clear target"
              onClick={() => {
                setTarget(null);
                setSearch("");
              }}
            >
              ✕
            </button>
          </div>
        )}

        <div className="k-field-label">Direction</div>
        <div className="link-directions" role="radiogroup" aria-label="Direction">
          {DIRECTIONS.map((d) => (
            <button
              key={d.value}
              type="button"
              role="radio"
              aria-checked={direction === d.value}
              className={`k-chip${direction === d.value ? " k-chip--on" : ""}`}
              onClick={() => setDirection(d.value)}
            >
              {d.label}
            </button>
          ))}
        </div>

        <label className="k-field-label" htmlFor="link-reason">
          Reason <span className="k-required">*</span>
        </label>
        <textarea
          id="link-reason"
          className="k-input"
          rows={3}
          value={reason}
          placeholder="Why does this connection matter? What insight does the link reveal?"
          onChange={(e) => setReason(e.target.value)}
        />
        <div className="k-hint">Required — this becomes the link label in the graph.</div>

        <div className="link-actions">
          <button type="button" className="k-btn k-btn--ghost" onClick={onClose}>
            Cancel
          </button>
          <button type="button" className="k-btn k-btn--knowledge" disabled={!canAdd} onClick={add}>
            Add Link
          </button>
        </div>
      </div>
    </div>
  );
}

export default LinkReasonModal;
