// The pieces the sync setup screens are made of: the step circles, the back/next row, a labelled field and a link
// that opens the storage provider's pages with the system.

import type { ReactNode } from "react";
import { openUrl } from "../bridge/windowBridge";
import { ExplainedError } from "./ExplainedError";

/** Opens a web page with the system; a refusal is only logged. */
export function openExternalUrl(url: string): void {
  openUrl(url).catch((e) => console.warn("Could not open the address:", e));
}

export function ExternalLinkButton({ url, label }: { url: string; label: string }) {
  return (
    <button type="button" className="wizard-link" onClick={() => openExternalUrl(url)}>
      {label} ↗
    </button>
  );
}

const STEP_COUNT = 4;

export function WizardStepper({ step }: { step: number }) {
  const steps = Array.from({ length: STEP_COUNT }, (_, i) => i + 1);
  return (
    <div className="wizard-stepper" aria-label={`Step ${step} of ${STEP_COUNT}`}>
      {steps.map((n) => (
        <div key={n} className="wizard-stepper-item">
          <span className={`wizard-circle${n < step ? " wizard-circle--done" : n === step ? " wizard-circle--current" : ""}`}>
            {n < step ? "✓" : n}
          </span>
          {n < STEP_COUNT && <span className={`wizard-line${n < step ? " wizard-line--done" : ""}`} />}
        </div>
      ))}
    </div>
  );
}

export interface WizardNavProps {
  step: number;
  onBack(): void;
  onNext(): void;
  label?: string;
  disabled?: boolean;
  busy?: boolean;
}

export function WizardNav({ step, onBack, onNext, label = "Next →", disabled = false, busy = false }: WizardNavProps) {
  const inactive = disabled || busy;
  return (
    <div className="wizard-nav">
      <button type="button" className="wizard-back" onClick={onBack}>
        ← Back
      </button>
      <button
        type="button"
        className={`wizard-main${step === STEP_COUNT ? " wizard-main--finish" : ""}`}
        disabled={inactive}
        onClick={onNext}
      >
        {busy ? "Please wait…" : label}
      </button>
    </div>
  );
}

export interface WizardFieldProps {
  label: string;
  hint?: string;
  type?: "text" | "password";
  value: string;
  onChange(value: string): void;
  placeholder?: string;
  onEnter?(): void;
}

export function WizardField({ label, hint, type = "text", value, onChange, placeholder, onEnter }: WizardFieldProps) {
  return (
    <label className="wizard-field">
      <span className="wizard-field-label">{label}</span>
      {hint && <span className="wizard-field-hint">{hint}</span>}
      <input
        type={type}
        value={value}
        placeholder={placeholder}
        autoComplete="off"
        spellCheck={false}
        onChange={(e) => onChange(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter" && onEnter) {
            e.preventDefault();
            onEnter();
          }
        }}
      />
    </label>
  );
}

/** A step's title, line and three numbered items. */
export function WizardStep({ title, line, items, children }: { title: string; line: string; items: ReactNode[]; children?: ReactNode }) {
  return (
    <div className="wizard-step velmora-fade">
      <h3 className="wizard-title">{title}</h3>
      <p className="wizard-line-text">{line}</p>
      <ol className="wizard-items">
        {items.map((item, i) => (
          <li key={i}>
            <span className="wizard-item-number">{i + 1}</span>
            <span>{item}</span>
          </li>
        ))}
      </ol>
      {children}
    </div>
  );
}

export function WizardError({ error }: { error: string | null }) {
  if (!error) return null;
  return <ExplainedError error={error} className="wizard-error" />;
}

/** The placeholder of a hidden secret field. */
export const SECRET_PLACEHOLDER = "••••••••••••";

/** The passphrase and its confirmation, both hidden. */
export function PassphraseFields({
  passphrase,
  confirmPassphrase,
  onEdit,
  onEnter,
}: {
  passphrase: string;
  confirmPassphrase: string;
  onEdit(patch: { passphrase?: string; confirmPassphrase?: string }): void;
  onEnter?(): void;
}) {
  return (
    <>
      <WizardField label="Passphrase" type="password" value={passphrase} placeholder={SECRET_PLACEHOLDER} onChange={(value) => onEdit({ passphrase: value })} onEnter={onEnter} />
      <WizardField
        label="Confirm passphrase"
        type="password"
        value={confirmPassphrase}
        placeholder={SECRET_PLACEHOLDER}
        onChange={(value) => onEdit({ confirmPassphrase: value })}
        onEnter={onEnter}
      />
    </>
  );
}
