import { useEffect, useRef, useState } from "react";
import { startDragging } from "../bridge/windowBridge";
import { CAPTURED_COVER_MS, FAILED_COVER_MS, TYPES } from "./captureTheme";
import { saveCapture } from "./saveCapture";

type Cover = "captured" | "failed" | null;

/** The small capture card: a type, the text and an optional reaction, saved into the vault's feed. */
export function CaptureCard({ onCollapse }: { onCollapse(): void }) {
  const [type, setType] = useState("idea");
  const [text, setText] = useState("");
  const [reaction, setReaction] = useState("");
  const [cover, setCover] = useState<Cover>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const field = useRef<HTMLTextAreaElement>(null);

  const cancelTimer = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };
  useEffect(() => {
    field.current?.focus();
    return cancelTimer;
  }, []);

  const canSave = text.trim() !== "";
  const save = async () => {
    if (!canSave) return;
    const outcome = await saveCapture(type, text, reaction);
    if (outcome === "skipped") return;
    cancelTimer();
    setCover(outcome === "saved" ? "captured" : "failed");
    if (outcome === "failed") {
      timer.current = setTimeout(() => {
        timer.current = null;
        setCover(null);
      }, FAILED_COVER_MS);
      return;
    }
    timer.current = setTimeout(() => {
      timer.current = null;
      setCover(null);
      setText("");
      setReaction("");
      setType("idea");
      onCollapse();
    }, CAPTURED_COVER_MS);
  };

  return (
    <div className="capture-card" data-testid="capture-card">
      <div
        className="capture-handle"
        onMouseDown={(e) => {
          if (e.button === 0) startDragging().catch(() => undefined);
        }}
      >
        <span className="capture-handle-bar" />
      </div>
      <div className="capture-types" role="radiogroup" aria-label="Capture type">
        {TYPES.map((t) => (
          <button
            type="button"
            key={t.id}
            role="radio"
            aria-checked={type === t.id}
            className={`capture-chip${type === t.id ? " capture-chip--on" : ""}`}
            onClick={() => setType(t.id)}
          >
            {t.label}
          </button>
        ))}
      </div>
      <textarea
        ref={field}
        className="capture-text"
        placeholder="What's on your mind…"
        value={text}
        onChange={(e) => setText(e.target.value)}
      />
      <input
        className="capture-reaction"
        placeholder="Reaction (optional)…"
        value={reaction}
        onChange={(e) => setReaction(e.target.value)}
      />
      <div className="capture-actions">
        <button type="button" className="capture-save" disabled={!canSave} onClick={() => void save()}>
          Save to Feed
        </button>
        <button
          type="button"
          className="capture-close"
          aria-label="Close"
          onClick={() => {
            cancelTimer();
            onCollapse();
          }}
        >
          ✕
        </button>
      </div>
      {cover && (
        <div className={`capture-cover capture-cover--${cover}`} data-testid="capture-cover" role="status">
          {cover === "captured" ? "Captured" : "Save failed — check vault"}
        </div>
      )}
    </div>
  );
}
