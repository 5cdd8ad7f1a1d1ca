// The building blocks every Settings section uses: its head, titled groups, label-and-control rows and the switch.

import type { ReactNode } from "react";

export function SettingsSectionHead({ title, description }: { title: string; description: string }) {
  return (
    <header className="settings-head">
      <h2 className="settings-title">{title}</h2>
      <p className="settings-description">{description}</p>
    </header>
  );
}

export function SettingsGroup({ title, className, children }: { title: string; className?: string; children: ReactNode }) {
  return (
    <section className={`settings-group${className ? ` ${className}` : ""}`} aria-label={title}>
      <h3 className="settings-group-title">{title}</h3>
      <div className="settings-group-body">{children}</div>
    </section>
  );
}

export function SettingsRow({ label, hint, children, warning = false }: { label: string; hint?: ReactNode; children?: ReactNode; warning?: boolean }) {
  return (
    <div className="settings-row">
      <div className="settings-row-text">
        <div className={`settings-label${warning ? " settings-warning" : ""}`}>{label}</div>
        {hint && <div className="settings-hint">{hint}</div>}
      </div>
      {children}
    </div>
  );
}

export function Switch({ on, onToggle, label }: { on: boolean; onToggle(): void; label: string }) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={label}
      className={`settings-switch${on ? " settings-switch--on" : ""}`}
      onClick={onToggle}
    >
      <span className="settings-switch-knob" />
    </button>
  );
}

/** Enter in a field ends its editing: it loses focus, which saves it. */
export function blurOnEnter(event: { key: string; currentTarget: HTMLElement }) {
  if (event.key === "Enter") event.currentTarget.blur();
}
