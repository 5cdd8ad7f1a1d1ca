// Setting sync up: choose between pairing with a configured device and a new bucket, then follow that path.

import { useState } from "react";
import { errorText } from "../bridge/channel";
import { saveSyncConfig, validateR2Config } from "../bridge/hostBridge";
import { NewBucketStep } from "./NewBucketSteps";
import { PairWithDeviceForm } from "./PairWithDeviceForm";
import { useSync } from "./SyncProvider";
import { EMPTY_WIZARD_FORM, type WizardForm, validateBucketStep, validatePassphrase } from "./syncForms";
import { WizardError, WizardNav, WizardStepper } from "./WizardParts";

type Mode = "choose" | "pair" | "new-bucket";

export interface SyncSetupWizardProps {
  vaultPath: string;
  /** Sync is set up and unlocked (through the sync store). */
  onComplete(): void;
  onCancel?(): void;
}

/**
 * The wizard's fields, secret key and passphrases included, live only in its own state: emptied when setup finishes
 * and gone when the wizard closes.
 */
export function SyncSetupWizard({ vaultPath, onComplete, onCancel }: SyncSetupWizardProps) {
  const sync = useSync();
  const [mode, setMode] = useState<Mode>("choose");
  const [step, setStep] = useState(1);
  const [form, setForm] = useState<WizardForm>(EMPTY_WIZARD_FORM);
  const [verifying, setVerifying] = useState(false);
  const [finishing, setFinishing] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const edit = (patch: Partial<WizardForm>) => {
    setForm((f) => ({ ...f, ...patch }));
    setError(null);
  };

  if (mode === "choose") {
    return (
      <SyncSetupChooser
        onChoose={(choice) => {
          setError(null);
          setMode(choice);
        }}
        onCancel={onCancel}
      />
    );
  }
  if (mode === "pair") {
    return (
      <PairWithDeviceForm onComplete={onComplete} onBack={() => setMode("choose")} />
    );
  }

  const back = () => {
    setError(null);
    if (step === 1) setMode("choose");
    else setStep(step - 1);
  };

  const verify = async () => {
    setVerifying(true);
    setError(null);
    try {
      await validateR2Config(form.bucket, form.accountId, form.accessKeyId, form.secretKey);
      setStep(4);
    } catch (e) {
      setError(errorText(e));
    } finally {
      setVerifying(false);
    }
  };

  const finish = async () => {
    const mismatch = validatePassphrase(form.passphrase, form.confirmPassphrase);
    if (mismatch) {
      setError(mismatch);
      return;
    }
    setFinishing(true);
    setError(null);
    try {
      const { bucket, accountId, accessKeyId, secretKey, passphrase } = form;
      await saveSyncConfig(vaultPath, { bucket, accountId, accessKeyId, secretKey, pollIntervalSecs: 5, watchDebounceSecs: 2 });
      // The host discarded the vault's wrapped key with the old settings: this unlock makes a new key.
      await sync.unlock(passphrase, false);
      setForm(EMPTY_WIZARD_FORM);
      onComplete();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setFinishing(false);
    }
  };

  const next = () => {
    if (step === 1) setStep(2);
    else if (step === 2) {
      const problem = validateBucketStep(form.bucket, form.accountId);
      if (problem) setError(problem);
      else setStep(3);
    } else if (step === 3) void verify();
    else void finish();
  };

  const nav = {
    1: { label: "I have an account →", disabled: false },
    2: { label: "Next →", disabled: false },
    3: { label: "Verify & continue →", disabled: form.accessKeyId.trim() === "" || form.secretKey.trim() === "" },
    4: { label: "Finish setup ✓", disabled: form.passphrase.trim() === "" || form.confirmPassphrase.trim() === "" },
  }[step as 1 | 2 | 3 | 4];
  const busy = verifying || finishing;

  return (
    <div className="wizard" data-testid="new-bucket-wizard" data-step={step}>
      <WizardStepper step={step} />
      <NewBucketStep step={step} form={form} onEdit={edit} onEnter={() => !nav.disabled && !busy && next()} />
      <WizardError error={error} />
      <WizardNav step={step} onBack={back} onNext={next} label={nav.label} disabled={nav.disabled} busy={busy} />
    </div>
  );
}

export function SyncSetupChooser({ onChoose, onCancel }: { onChoose(choice: "pair" | "new-bucket"): void; onCancel?(): void }) {
  return (
    <div className="wizard wizard-chooser velmora-fade" data-testid="sync-setup-chooser">
      <h3 className="wizard-title">Set up cloud sync</h3>
      <p className="wizard-line-text">Sync keeps your vault encrypted and up to date across all your devices.</p>
      <div className="wizard-cards">
        <button type="button" className="wizard-card" onClick={() => onChoose("pair")}>
          <span className="wizard-card-title">Pair with existing device</span>
          <span className="wizard-card-text">
            Sync is already configured on another device. Enter the pairing code it shows — takes 10 seconds.
          </span>
        </button>
        <button type="button" className="wizard-card" onClick={() => onChoose("new-bucket")}>
          <span className="wizard-card-title">Set up a new R2 bucket</span>
          <span className="wizard-card-text">First time setting up sync. Requires a free Cloudflare account. Takes ~5 minutes.</span>
        </button>
      </div>
      {onCancel && (
        <button type="button" className="wizard-back" onClick={onCancel}>
          Cancel
        </button>
      )}
    </div>
  );
}
