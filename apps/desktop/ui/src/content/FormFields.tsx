// The small form controls of the content views: a labelled one-line field and a tick box with its text.

import type { ReactNode } from "react";
import { DateField } from "../widgets/DateField";

export interface LabelledInputProps {
  label: string;
  value: string;
  onChange: (value: string) => void;
  onBlur?: () => void;
  /** Names the field for tests and the end-to-end checks. */
  field?: string;
  placeholder?: string;
  type?: "text" | "date" | "number";
  autoFocus?: boolean;
}

/** A one-line field under its label; number fields take no negative values. */
export function LabelledInput({ label, value, onChange, onBlur, field, placeholder, type = "text", autoFocus }: LabelledInputProps) {
  return (
    <label className="content-field">
      <span className="content-field-label">{label}</span>
      {type === "date" ? (
        <DateField className="content-input" data-field={field} value={value} autoFocus={autoFocus} onChange={onChange} onBlur={onBlur} />
      ) : (
        <input
          className="content-input"
          type={type}
          min={type === "number" ? 0 : undefined}
          data-field={field}
          placeholder={placeholder}
          value={value}
          autoFocus={autoFocus}
          onChange={(e) => onChange(e.target.value)}
          onBlur={onBlur}
        />
      )}
    </label>
  );
}

export function CheckRow({ checked, onChange, children }: { checked: boolean; onChange: (checked: boolean) => void; children: ReactNode }) {
  return (
    <label className="content-check">
      <input type="checkbox" checked={checked} onChange={(e) => onChange(e.target.checked)} />
      {children}
    </label>
  );
}
