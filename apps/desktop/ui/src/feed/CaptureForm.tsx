// The capture form of the feed: a type, the thought and an optional first reaction.

import { RichTextarea } from "../editor/RichTextarea";
import { CAPTURE_TYPES, type CaptureType } from "./feedCards";

export interface CaptureDraft {
  text: string;
  reaction: string;
  type: CaptureType;
}

export interface CaptureFormProps {
  draft: CaptureDraft;
  onChange: (draft: CaptureDraft) => void;
  onSave: () => void;
  onCancel: () => void;
}

export function CaptureForm({ draft, onChange, onSave, onCancel }: CaptureFormProps) {
  return (
    <div className="feed-capture velmora-slide-down" data-testid="capture-form">
      <div className="feed-type-chips" role="radiogroup" aria-label="Capture type">
        {CAPTURE_TYPES.map((t) => (
          <button
            key={t.type}
            type="button"
            role="radio"
            aria-checked={draft.type === t.type}
            className={`k-chip${draft.type === t.type ? " k-chip--on" : ""}`}
            onClick={() => onChange({ ...draft, type: t.type })}
          >
            {t.chip}
          </button>
        ))}
      </div>
      <div className="feed-capture-text">
        <RichTextarea
          value={draft.text}
          onValueChange={(text) => onChange({ ...draft, text })}
          onCtrlEnterSubmit={onSave}
          placeholder="What's on your mind… (Ctrl+Enter to save)"
          minRows={3}
          autoFocus
        />
      </div>
      <div className="feed-capture-reaction">
        <RichTextarea
          value={draft.reaction}
          onValueChange={(reaction) => onChange({ ...draft, reaction })}
          placeholder="Reaction (optional)…"
          minRows={1}
        />
      </div>
      <div className="feed-capture-actions">
        <button type="button" className="k-btn k-btn--knowledge" onClick={onSave}>
          Save to Feed
        </button>
        <button type="button" className="k-btn k-btn--ghost" onClick={onCancel}>
          Cancel
        </button>
      </div>
    </div>
  );
}
