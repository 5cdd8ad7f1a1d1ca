// The panel under the sync button that asks for the vault passphrase and unlocks sync.

import { useEffect, useRef } from "react";

export interface PassphraseForm {
  passphrase: string;
  remember: boolean;
  unlocking: boolean;
  error: string | null;
}

export const INITIAL_PASSPHRASE_FORM: PassphraseForm = { passphrase: "", remember: true, unlocking: false, error: null };

export interface PassphrasePopoverProps {
  form: PassphraseForm;
  onChange(form: PassphraseForm): void;
  onUnlock(): void;
  onClose(): void;
}

export function PassphrasePopover({ form, onChange, onUnlock, onClose }: PassphrasePopoverProps) {
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => field.current?.focus(), []);
  const canUnlock = !form.unlocking && form.passphrase !== "";
  return (
    <div className="topbar-popover topbar-passphrase velmora-slide-down" data-testid="passphrase-popover" role="dialog" aria-label="Enter vault passphrase">
      <div className="topbar-popover-title">Enter vault passphrase</div>
      <input
        ref={field}
        type="password"
        className="topbar-passphrase-field"
        placeholder="Passphrase…"
        autoComplete="off"
        value={form.passphrase}
        onChange={(e) => onChange({ ...form, passphrase: e.target.value, error: null })}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            if (canUnlock) onUnlock();
          } else if (e.key === "Escape") {
            e.stopPropagation();
            onClose();
          }
        }}
      />
      {form.error && <div className="topbar-popover-error">{form.error}</div>}
      <label className="topbar-remember">
        <input type="checkbox" checked={form.remember} onChange={(e) => onChange({ ...form, remember: e.target.checked })} />
        Remember this key
      </label>
      <div className="topbar-popover-buttons">
        <button type="button" className="topbar-popover-btn" onClick={onClose}>
          Cancel
        </button>
        <button type="button" className="topbar-popover-btn topbar-popover-btn--primary" disabled={!canUnlock} onClick={onUnlock}>
          {form.unlocking ? "Unlocking…" : "Unlock & Sync"}
        </button>
      </div>
    </div>
  );
}
