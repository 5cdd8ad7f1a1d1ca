// Pieces the build-log and drop lists share: the heading with its counts and add button, the form's template
// choice and buttons, and a row with its ready toggle and remove button.

import type { ReactNode } from "react";
import { ChipChoice } from "../ChipChoice";
import type { TemplateKind } from "./outputTemplates";
import { shownDate } from "../../widgets/shownDate";

export function OutputHead({ title, counts, addLabel, onAdd }: { title: string; counts: { ready: number; draft: number }; addLabel: string; onAdd: () => void }) {
  return (
    <div className="pj-section-head">
      <div className="pj-section-title">
        {title}{" "}
        <span className="pj-count">
          {counts.ready} ready · {counts.draft} draft
        </span>
      </div>
      <button type="button" className="pj-btn pj-btn-small" onClick={onAdd}>
        {addLabel}
      </button>
    </div>
  );
}

export function KindChoice({ kinds, chosen, onChoose }: { kinds: readonly TemplateKind[]; chosen: string; onChoose: (key: string) => void }) {
  return (
    <div className="pj-button-row">
      <ChipChoice chips={kinds} chosen={chosen} onChoose={onChoose} />
    </div>
  );
}

export function SaveButton({ onSave }: { onSave: () => void }) {
  return (
    <button type="button" className="pj-btn pj-btn-primary" onClick={onSave}>
      Save
    </button>
  );
}

export function FormActions({ onSave, onCancel }: { onSave: () => void; onCancel: () => void }) {
  return (
    <div className="pj-button-row">
      <SaveButton onSave={onSave} />
      <button type="button" className="pj-btn pj-btn-ghost" onClick={onCancel}>
        Cancel
      </button>
    </div>
  );
}

/** One entry or drop: a button that opens it (date, kind badge, title and extras), then `after`, the ready toggle, "×". */
export function OutputRow(props: {
  testId: string;
  open: boolean;
  date: string;
  kind: TemplateKind | undefined;
  title: string;
  extras?: ReactNode;
  after?: ReactNode;
  ready: boolean;
  removeLabel: string;
  onToggleOpen: () => void;
  onToggleReady: () => void;
  onRemove: () => void;
  children?: ReactNode;
}) {
  return (
    <div className="pj-output" data-testid={props.testId}>
      <div className="pj-output-row">
        <button type="button" className="pj-output-main" aria-expanded={props.open} onClick={props.onToggleOpen}>
          <span className="pj-muted pj-output-date">{shownDate(props.date)}</span>
          {props.kind && (
            <span className="pj-badge" style={{ color: props.kind.color, borderColor: props.kind.color }}>
              {props.kind.label}
            </span>
          )}
          <span className="pj-row-text">{props.title}</span>
          {props.extras}
        </button>
        {props.after}
        <button type="button" className={`pj-ready${props.ready ? " pj-ready--on" : ""}`} onClick={props.onToggleReady}>
          {props.ready ? "✓ ready" : "draft"}
        </button>
        <button type="button" className="pj-icon-btn" aria-label={props.removeLabel} onClick={props.onRemove}>
          ×
        </button>
      </div>
      {props.open && <div className="pj-output-detail">{props.children}</div>}
    </div>
  );
}
