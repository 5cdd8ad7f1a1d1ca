// A text field of the project page over a buffer: typing changes only the buffer, leaving the field saves it.

import { type ProjectEditing, useTextBuffer } from "./useProjectEditing";

export interface BufferedTextareaProps {
  editing: ProjectEditing;
  stored: string;
  onCommit: (text: string) => void;
  label: string;
  /** The label in the section-title style (a field of its own card). */
  title?: boolean;
  hint?: string;
  rows: number;
  placeholder?: string;
  className?: string;
}

export function BufferedTextarea({ editing, stored, onCommit, label, title, hint, rows, placeholder, className = "pj-field" }: BufferedTextareaProps) {
  const buffer = useTextBuffer(stored, editing, onCommit);
  return (
    <label className={className}>
      <span className={title ? "pj-section-title" : "caps-label"}>{label}</span>
      {hint && <span className="pj-hint">{hint}</span>}
      <textarea
        className="pj-input"
        rows={rows}
        aria-label={label}
        placeholder={placeholder}
        value={buffer.value}
        onChange={(e) => buffer.onChange(e.target.value)}
        onBlur={buffer.onBlur}
      />
    </label>
  );
}
