// What the three project flows share: one bar per step, the current ones coloured, and Enter as the forward button
// anywhere in the window except inside a multi-line field or on a focused button (which Enter presses itself).

import { type ReactNode, useEffect, useRef } from "react";
import "../projects.css";
import "./wizards.css";

export function StepBars({ count, current, color }: { count: number; current: number; color: string }) {
  return (
    <div className="wz-bars" aria-hidden>
      {Array.from({ length: count }, (_, i) => (
        <span key={i} className="wz-bar" style={i <= current ? { background: color } : undefined} />
      ))}
    </div>
  );
}

/** While mounted, Enter runs `forward` when `enabled` (both read at the key press). */
export function useEnterForward(enabled: boolean, forward: () => void): void {
  const latest = useRef({ enabled, forward });
  latest.current = { enabled, forward };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Enter" || event.defaultPrevented || event.isComposing) return;
      const target = event.target as HTMLElement | null;
      if (target?.closest?.("textarea, button, [contenteditable=true], select")) return;
      if (!latest.current.enabled) return;
      event.preventDefault();
      latest.current.forward();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}

/** The centred box a project modal sits in over the window; a click outside it closes the modal. */
export function ProjectModalFrame({
  width,
  height,
  label,
  onClose,
  children,
}: {
  width: number;
  height: number;
  label: string;
  onClose: () => void;
  children: ReactNode;
}) {
  return (
    <div className="shell-overlay modal-overlay velmora-fade" onMouseDown={onClose}>
      <div
        className="modal-box wz-modal velmora-modal"
        role="dialog"
        aria-label={label}
        style={{ width, height }}
        onMouseDown={(e) => e.stopPropagation()}
      >
        {children}
      </div>
    </div>
  );
}

/**
 * "Cancel" on the first step, "← Back" after it; the forward button, disabled while the step is incomplete, with
 * `waitsFor` (what the step still needs) beside it and as its tooltip.
 */
export function WizardFooter(props: {
  first: boolean;
  onCancel: () => void;
  onBack: () => void;
  forwardLabel: string;
  forwardEnabled: boolean;
  onForward: () => void;
  waitsFor?: string | null;
}) {
  const waitsFor = props.forwardEnabled ? null : (props.waitsFor ?? null);
  return (
    <footer className="wz-footer">
      <button type="button" className="pj-btn pj-btn-ghost" onClick={props.first ? props.onCancel : props.onBack}>
        {props.first ? "Cancel" : "← Back"}
      </button>
      {waitsFor && (
        <span className="wz-waits-for" id="wz-waits-for" data-testid="wizard-waits-for">
          {waitsFor}
        </span>
      )}
      <button
        type="button"
        className="pj-btn pj-btn-primary"
        disabled={!props.forwardEnabled}
        title={waitsFor ?? undefined}
        aria-describedby={waitsFor ? "wz-waits-for" : undefined}
        onClick={props.onForward}
      >
        {props.forwardLabel}
      </button>
    </footer>
  );
}
