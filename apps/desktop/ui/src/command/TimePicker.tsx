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
          <div className="cc-time-column">
            <div className="cc-time-heading">Hour</div>
            <div className="cc-time-options cc-time-options--hours">
              {PICKER_HOURS.map((h) => (
                <button
                  type="button"
                  key={h}
                  className={h === hour ? "cc-time-option cc-time-option--on" : "cc-time-option"}
                  onClick={() => onChange(pickHour(value, h))}
                >
                  {h}
                </button>
              ))}
            </div>
          </div>
          <div className="cc-time-column">
            <div className="cc-time-heading">Min</div>
            <div className="cc-time-options">
              {PICKER_MINUTES.map((m) => (
                <button
                  type="button"
                  key={m}
                  className={m === minute ? "cc-time-option cc-time-option--on" : "cc-time-option"}
                  onClick={() => {
                    onChange(pickMinute(value, m));
                    setOpen(false);
                  }}
                >
                  :{m}
                </button>
              ))}
            </div>
          </div>
        </div>
      )}
    </div>
  );
}
