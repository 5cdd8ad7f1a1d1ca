// A time field of the time-block form: an hour column (05 to 23) and a quarter-hour column.

import { useEffect, useRef, useState } from "react";
import { PICKER_HOURS, PICKER_MINUTES, pickHour, pickMinute } from "./timePicker";

export function TimePicker({ value, onChange, placeholder }: { value: string; onChange: (value: string) => void; placeholder?: string }) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onDown = (event: MouseEvent) => {
      if (root.current && !root.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, [open]);

  const [hour, minute] = value.split(":");
  return (
    <div className="cc-time-picker" ref={root}>
      <button
        type="button"
        className={`cc-time-button${value ? "" : " cc-time-button--empty"}`}
        aria-label={placeholder ? `${placeholder} time` : "Time"}
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        {value || placeholder || "--:--"}
      </button>
      {open && (
        <div className="cc-time-panel velmora-fade" role="dialog" aria-label={placeholder ? `Pick ${placeholder} time` : "Pick a time"}>
          <PickerColumn heading="Hour" options={PICKER_HOURS} current={hour} grid onPick={(h) => onChange(pickHour(value, h))} />
          <PickerColumn
            heading="Min"
            options={PICKER_MINUTES}
            current={minute}
            label={(m) => `:${m}`}
            onPick={(m) => {
              onChange(pickMinute(value, m));
              setOpen(false);
            }}
          />
        </div>
      )}
    </div>
  );
}

interface PickerColumnProps {
  heading: string;
  options: readonly string[];
  current: string | undefined;
  grid?: boolean;
  label?: (option: string) => string;
  onPick: (option: string) => void;
}

function PickerColumn({ heading, options, current, grid, label, onPick }: PickerColumnProps) {
  return (
    <div className="cc-time-column">
      <div className="cc-time-heading">{heading}</div>
      <div className={grid ? "cc-time-options cc-time-options--grid" : "cc-time-options"}>
        {options.map((option) => (
          <button
            type="button"
            key={option}
            className={option === current ? "cc-time-option cc-time-option--on" : "cc-time-option"}
            onClick={() => onPick(option)}
          >
            {label ? label(option) : option}
          </button>
        ))}
      </div>
    </div>
  );
}
