// Joining a vault that another device already syncs: its address and pairing code, then this device's passphrase.

import { useState } from "react";
import { errorText } from "../bridge/channel";
import {
  ADDRESS_FORMAT_MESSAGE,
  INVALID_ADDRESS_MESSAGE,
  normaliseToken,
  splitAddress,
  validatePairingCode,
  validatePassphrase,
} from "./syncForms";
import { useSync } from "./SyncProvider";
import { PassphraseFields, WizardError, WizardField } from "./WizardParts";

interface PairForm {
  address: string;
  token: string;
  passphrase: string;
  confirmPassphrase: string;
}

const EMPTY: PairForm = { address: "", token: "", passphrase: "", confirmPassphrase: "" };

export interface PairWithDeviceFormProps {
  onComplete(): void;
  onBack(): void;
}

export function PairWithDeviceForm({ onComplete, onBack }: PairWithDeviceFormProps) {
  const sync = useSync();
  const [form, setForm] = useState<PairForm>(EMPTY);
  const [step, setStep] = useState<1 | 2>(1);
  const [connecting, setConnecting] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const edit = (patch: Partial<PairForm>) => {
    setForm((f) => ({ ...f, ...patch }));
    setError(null);
  };

  const next = () => {
    const problem = validatePairingCode(form.address, form.token) ?? (form.address.includes(":") ? null : ADDRESS_FORMAT_MESSAGE);
    if (problem) setError(problem);
    else setStep(2);
  };

  const connect = async () => {
    const mismatch = validatePassphrase(form.passphrase, form.confirmPassphrase);
    if (mismatch) {
      setError(mismatch);
      return;
    }
    setConnecting(true);
    setError(null);
    try {
      const target = splitAddress(form.address);
      if (!target) {
        setError(INVALID_ADDRESS_MESSAGE);
        return;
      }
      await sync.pair(target.host, target.port, form.token, form.passphrase);
      setForm(EMPTY);
      onComplete();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setConnecting(false);
    }
  };

  const connectDisabled = connecting || form.passphrase.trim() === "" || form.confirmPassphrase.trim() === "";
  return (
    <div className="wizard" data-testid="pair-form" data-step={step}>
      <div className="wizard-stepper">
        <div className="wizard-stepper-item">
          <span className={`wizard-circle ${step === 1 ? "wizard-circle--current" : "wizard-circle--done"}`}>{step === 1 ? "1" : "✓"}</span>
          <span className={`wizard-line${step === 2 ? " wizard-line--done" : ""}`} />
        </div>
        <div className="wizard-stepper-item">
          <span className={`wizard-circle${step === 2 ? " wizard-circle--current" : ""}`}>2</span>
        </div>
      </div>
      {step === 1 ? (
        <div className="wizard-step velmora-fade">
          <h3 className="wizard-title">Enter pairing code</h3>
          <p className="wizard-line-text">
            On the already-configured device: Settings → Sync → <b>Show pairing code</b>. You'll see an address and a 6-character token.
          </p>
          <WizardField
            label="Device address"
            hint="Shown as IP:PORT on the source device (e.g. 192.168.1.5:52341)"
            value={form.address}
            placeholder="192.168.1.5:52341"
            onChange={(address) => edit({ address })}
            onEnter={next}
          />
          <WizardField
            label="Token"
            hint="6-character code shown below the address"
            value={form.token}
            placeholder="A7K9QX"
            onChange={(token) => edit({ token: normaliseToken(token) })}
            onEnter={next}
          />
          <WizardError error={error} />
          <div className="wizard-nav">
            <button type="button" className="wizard-back" onClick={onBack}>
              ← Back
            </button>
            <button type="button" className="wizard-main" onClick={next}>
              Next →
            </button>
          </div>
        </div>
      ) : (
        <div className="wizard-step velmora-fade">
          <h3 className="wizard-title">Set your passphrase</h3>
          <p className="wizard-line-text">
            Choose a passphrase for this device. It can differ from the source device — all devices share the same encrypted data.
          </p>
          <PassphraseFields
            passphrase={form.passphrase}
            confirmPassphrase={form.confirmPassphrase}
            onEdit={edit}
            onEnter={() => !connectDisabled && void connect()}
          />
          <WizardError error={error} />
          <div className="wizard-nav">
            <button
              type="button"
              className="wizard-back"
              onClick={() => {
                setError(null);
                setStep(1);
              }}
            >
              ← Back
            </button>
            <button type="button" className="wizard-main wizard-main--finish" disabled={connectDisabled} onClick={() => void connect()}>
              {connecting ? "Connecting…" : "Connect ✓"}
            </button>
          </div>
        </div>
      )}
    </div>
  );
}
