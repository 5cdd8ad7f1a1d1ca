import { X } from "lucide-react";
import { useState } from "react";
import { errorText } from "../bridge/channel";
import { LogoMark } from "../frame/LogoMark";
import { WindowBar } from "../frame/WindowBar";
import { type PickerOutcome, createNewVault, openExistingVault, reopenRecentVault } from "./pickerActions";
import { historyLabel, loadHistory, removeFromHistory, saveToHistory } from "./vaultHistory";
import "./startup.css";

export const STAGES = ["Capture", "Reflect", "Synthesize", "Execute", "Output"] as const;

type Busy = "open" | "create" | "recent" | null;

export interface VaultPickerScreenProps {
  onVaultSelected: (path: string) => void;
  /** Writes the starter notes into a newly created vault. */
  seedVault: (vaultPath: string) => Promise<void>;
}

export function VaultPickerScreen({ onVaultSelected, seedVault }: VaultPickerScreenProps) {
  const [history, setHistory] = useState<string[]>(loadHistory);
  const [busy, setBusy] = useState<Busy>(null);
  const [error, setError] = useState<string | null>(null);

  async function run(kind: Exclude<Busy, null>, action: () => Promise<PickerOutcome>) {
    if (busy) return;
    setBusy(kind);
    setError(null);
    try {
      const outcome = await action();
      if (outcome.kind === "selected") {
        saveToHistory(outcome.path);
        setHistory(loadHistory());
        onVaultSelected(outcome.path);
      } else if (outcome.kind === "error") {
        setError(outcome.message);
      }
    } catch (e) {
      setError(errorText(e));
    } finally {
      setHistory(loadHistory());
      setBusy(null);
    }
  }

  const remove = (path: string) => {
    removeFromHistory(path);
    setHistory(loadHistory());
  };

  return (
    <div className="picker-screen">
      <WindowBar />
      <div className="picker-glow" aria-hidden="true" />
      <div className="picker-column">
        <LogoMark size={46} />
        <h1 className="picker-title">Velmora</h1>
        <p className="picker-tagline">Turn raw thinking into shipped work.</p>
        <div className="picker-stages">
          {STAGES.map((stage, i) => (
            <span key={stage}>
              {i > 0 && <span className="picker-stage-sep">›</span>}
              <span className="picker-stage">{stage}</span>
            </span>
          ))}
        </div>
        <div className="picker-actions">
          <button
            type="button"
            className="btn btn-primary picker-btn"
            disabled={busy !== null}
            style={busy === "create" ? { opacity: 0.5 } : undefined}
            onClick={() => run("open", openExistingVault)}
          >
            {busy === "open" ? "Opening vault…" : "Open Vault"}
          </button>
          <button
            type="button"
            className="btn btn-outline picker-btn"
            disabled={busy !== null}
            style={busy === "open" ? { opacity: 0.5 } : undefined}
            onClick={() => run("create", () => createNewVault(seedVault))}
          >
            {busy === "create" ? "Creating vault…" : "Create New Vault"}
          </button>
        </div>
        {history.length > 0 && (
          <div className="picker-recent">
            <h2 className="picker-recent-heading">Recent</h2>
            {history.map((path) => (
              <div key={path} className="picker-recent-row">
                <button
                  type="button"
                  className="picker-recent-open"
                  title={path}
                  disabled={busy !== null}
                  onClick={() => run("recent", () => reopenRecentVault(path))}
                >
                  {historyLabel(path)}
                </button>
                <button
                  type="button"
                  className="picker-recent-remove"
                  title="Remove from recent"
                  aria-label={`Remove ${path} from recent`}
                  onClick={() => remove(path)}
                >
                  <X size={12} aria-hidden="true" />
                </button>
              </div>
            ))}
          </div>
        )}
        {error && (
          <div className="picker-error" role="alert">
            {error}
          </div>
        )}
        <div className="picker-footer">
          <p>Vaults are plain markdown files.</p>
          <p>Your data, your disk. Sync optional.</p>
        </div>
      </div>
    </div>
  );
}
