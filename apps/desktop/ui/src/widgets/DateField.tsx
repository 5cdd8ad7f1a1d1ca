// A date field that takes typed digits ("20260315" becomes 2026-03-15) and the arrow keys (a day up or down). Like
// the engine's own date field it reports only a whole date, or "" once emptied; `min` and `max` bound the arrows.

import { useEffect, useLayoutEffect, useRef, useState, type ChangeEvent, type InputHTMLAttributes, type KeyboardEvent } from "react";
import { todayIso } from "../vault/state/dates";
import { caretAfterDigits, dateDraft, digitsBefore, stepDate } from "./dateText";
import { isIsoDate } from "../vault/state/dates";

export type DateFieldProps = Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange" | "type" | "min" | "max"> & {
  value: string;
  onChange(value: string): void;
  min?: string;
  max?: string;
};

export function DateField({ value, onChange, min, max, onBlur, onKeyDown, className, placeholder, ...rest }: DateFieldProps) {
  const [draft, setDraft] = useState(value);
  // The last value this field reported or was given: a new value from outside replaces what is being typed.
  const known = useRef(value);
  useEffect(() => {
    if (value === known.current) return;
    known.current = value;
    setDraft(value);
  }, [value]);

  // Where the caret goes once the typed text is laid out again: after as many digits as stood before it.
  const field = useRef<HTMLInputElement>(null);
  const caretDigits = useRef<number | null>(null);
  useLayoutEffect(() => {
    const element = field.current;
    if (caretDigits.current === null || !element || document.activeElement !== element) return;
    const at = caretAfterDigits(draft, caretDigits.current);
    caretDigits.current = null;
    element.setSelectionRange(at, at);
  }, [draft]);

  const report = (next: string) => {
    known.current = next;
    onChange(next);
  };

  const edit = (event: ChangeEvent<HTMLInputElement>) => {
    const typed = event.target.value;
    caretDigits.current = digitsBefore(typed, event.target.selectionStart ?? typed.length);
    const next = dateDraft(typed);
    setDraft(next);
    if (next === "" || isIsoDate(next)) {
      if (next !== known.current) report(next);
    }
  };

  const keyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    onKeyDown?.(event);
    if (event.defaultPrevented || (event.key !== "ArrowUp" && event.key !== "ArrowDown")) return;
    event.preventDefault();
    const from = isIsoDate(draft) ? draft : isIsoDate(value) ? value : null;
    const next = from ? stepDate(from, event.key === "ArrowUp" ? 1 : -1, min, max) : stepDate(todayIso(), 0, min, max);
    setDraft(next);
    if (next !== known.current) report(next);
  };

  const invalid = draft !== "" && !isIsoDate(draft);
  return (
    <input
      {...rest}
      type="text"
      inputMode="numeric"
      autoComplete="off"
      spellCheck={false}
      data-date-field=""
      className={`date-field${className ? ` ${className}` : ""}`}
      placeholder={placeholder ?? "YYYY-MM-DD"}
      min={min}
      max={max}
      aria-invalid={invalid || undefined}
      value={draft}
      ref={field}
      onChange={edit}
      onKeyDown={keyDown}
      onBlur={(e) => {
        // A date left half typed goes back to the last whole one.
        if (invalid) setDraft(known.current);
        onBlur?.(e);
      }}
    />
  );
}
