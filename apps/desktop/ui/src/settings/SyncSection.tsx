// The Sync section of Settings: the setup wizard while nothing is configured (or while reconfiguring), otherwise the
// configured view with its status, passphrase, saved key, pairing offer, storage clean-up and cloud reset.

import { DetailLines } from "../sync/DetailLines";
import { ExplainedError } from "../sync/ExplainedError";
import { PairingQrCode } from "../sync/PairingQrCode";
import { RESET_CONFIRMATION, cleanupDoneText, formatCountdown, resetDoneText } from "../sync/syncForms";
import { SyncSetupWizard } from "../sync/SyncSetupWizard";
import "../sync/sync.css";
import { SettingsGroup as Group, SettingsSectionHead } from "./SettingsParts";
import { OFFER_END_TEXTS, type SyncSectionState } from "./useSyncSection";

export interface SyncSectionProps {
  vaultPath: string;
  sync: SyncSectionState;
}

export function SyncSection({ vaultPath, sync }: SyncSectionProps) {
  const showWizard = sync.config.bucket === "" || sync.reconfiguring;
  return (
    <div className="settings-section velmora-view" data-testid="settings-sync">
      <SettingsSectionHead title="Cloud Sync" description="Sync your vault with Cloudflare R2." />
      {showWizard ? (
        <SyncSetupWizard
          vaultPath={vaultPath}
          onComplete={() => void sync.completeSetup()}
          onCancel={sync.reconfiguring ? () => sync.setReconfiguring(false) : undefined}
        />
      ) : (
        <ConfiguredSync sync={sync} />
      )}
    </div>
  );
}

function ConfiguredSync({ sync }: { sync: SyncSectionState }) {
  const { config, unlocked } = sync;
  // While passes fail, or the last one held paths, the status tells the last one's outcome and what to do instead of
  // "Live sync active".
  const failure = unlocked ? sync.lastFailure : null;
  const help = failure === null ? null : sync.lastFailureHelp;
  const held = help !== null && sync.lastPassHeldPaths;
  const dot = held ? " sync-status-dot--held" : help ? " sync-status-dot--failed" : unlocked ? " sync-status-dot--on" : "";
  return (
    <div className="sync-configured">
      <Group title="Status">
        <div className="sync-status" data-testid="sync-status">
          <span className={`sync-status-dot${dot}`} />
          <div className="sync-status-text">
            <div className="sync-status-line">{unlocked ? `Connected — ${config.bucket}` : `Locked — ${config.bucket}`}</div>
            {help ? (
              <div className="sync-status-failure" data-testid="sync-status-failure">
                <div className="sync-status-failed-line">{`${held ? "Last sync completed" : "Last sync failed"} · ${help.message}`}</div>
                {help.instruction && <div className="sync-status-instruction">{help.instruction}</div>}
                <DetailLines text={failure ?? ""} className="sync-status-detail" lineClassName="sync-status-detail-line" />
              </div>
            ) : (
              <div className="settings-hint">{unlocked ? "Live sync active · changes sync within seconds" : "Enter passphrase to unlock"}</div>
            )}
          </div>
          <button type="button" className="sync-link" onClick={() => sync.setReconfiguring(true)}>
            Reconfigure
          </button>
        </div>
      </Group>

      <Group title="Passphrase">
        <p className="settings-note">Required once per session. Encrypts and decrypts your vault data in transit.</p>
        <input
          type="password"
          className="settings-input sync-passphrase"
          placeholder="Vault passphrase…"
          autoComplete="off"
          value={sync.passphrase}
          onChange={(e) => sync.setPassphrase(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && sync.passphrase !== "" && !sync.unlocking) void sync.unlock();
          }}
        />
        {sync.unlockError && (
          <div className="sync-error" data-testid="unlock-error">
            {sync.unlockError}
          </div>
        )}
        <div className="sync-row">
          <label className="sync-check">
            <input type="checkbox" checked={sync.remember} onChange={(e) => sync.setRemember(e.target.checked)} />
            Remember this key
          </label>
          <button type="button" className="settings-button" disabled={sync.unlocking || sync.passphrase === ""} onClick={() => void sync.unlock()}>
            {sync.unlocking ? "Unlocking…" : "Unlock"}
          </button>
        </div>
      </Group>

      {unlocked && (
        <Group title="Saved Key">
          <div className="settings-row">
            <div className="settings-row-text">
              <div className="settings-label">Forget saved key</div>
              <div className="settings-hint">Removes stored key from OS keychain. Next launch will require passphrase.</div>
            </div>
            <button type="button" className="settings-button" onClick={() => void sync.forget()}>
              Forget
            </button>
          </div>
        </Group>
      )}

      <Group title="Pair with Mobile">
        {sync.offer ? (
          <div className="sync-offer" data-testid="pairing-offer">
            <PairingQrCode data={sync.offer.qrData} />
            <div className="sync-offer-token" data-testid="pairing-token">
              {sync.offer.token}
            </div>
            <div className="sync-offer-address" data-testid="pairing-address">
              {sync.offer.address}
            </div>
            <div className="sync-offer-expiry">
              Expires in{" "}
              <span className={sync.secondsLeft < 60 ? "sync-warning" : undefined} data-testid="pairing-countdown">
                {formatCountdown(sync.secondsLeft)}
              </span>
            </div>
            <div className="sync-row">
              <button type="button" className="settings-button" onClick={() => void sync.regenerate()}>
                Regenerate
              </button>
              <button type="button" className="settings-button" onClick={() => void sync.closeOffer()}>
                Close
              </button>
            </div>
          </div>
        ) : (
          <>
            <p className="settings-note">Transfer sync credentials to your phone over local Wi-Fi. No server required.</p>
            {sync.offerEnd && (
              <div className={sync.offerEnd === "received" ? "sync-success" : "sync-warning"} data-testid="pairing-offer-end">
                {OFFER_END_TEXTS[sync.offerEnd]}
              </div>
            )}
            {sync.pairingError && (
              <div className="sync-error" data-testid="pairing-error">
                {sync.pairingError}
              </div>
            )}
            <button type="button" className="settings-button" onClick={() => void sync.showOffer()}>
              Show pairing code
            </button>
          </>
        )}
      </Group>

      {unlocked && (
        <Group title="Storage">
          <div className="settings-row">
            <div className="settings-row-text">
              <div className="settings-label">Clean up R2 storage</div>
              <div className="settings-hint">Deletes orphaned blobs from previous file versions. Safe to run any time.</div>
              <ActionOutcome action="cleanup" done={sync.cleanupResult && cleanupDoneText(sync.cleanupResult)} error={sync.cleanupError} />
            </div>
            <button type="button" className="settings-button" disabled={sync.cleaning} onClick={() => void sync.cleanUp()}>
              {sync.cleaning ? "Cleaning…" : "Clean up"}
            </button>
          </div>
        </Group>
      )}

      {unlocked && (
        <Group title="Danger Zone" className="sync-danger">
          <div className="settings-label">Reset cloud sync</div>
          <div className="settings-hint">
            Deletes <b>all</b> objects in the R2 bucket, then re-uploads this computer's vault from scratch. Use this to recover when sync
            fails with a decryption error. This cannot be undone — your local notes are the source of truth. Mobile devices must re-pair
            afterward.
          </div>
          <ActionOutcome action="reset" done={sync.resetResult && resetDoneText(sync.resetResult)} error={sync.resetError} />
          <div className="sync-row">
            <input
              type="text"
              className="settings-input"
              placeholder="Type RESET to confirm"
              autoComplete="off"
              disabled={sync.resetting}
              value={sync.resetConfirm}
              onChange={(e) => sync.setResetConfirm(e.target.value)}
            />
            <button
              type="button"
              className="settings-button sync-reset-button"
              disabled={sync.resetting || sync.resetConfirm !== RESET_CONFIRMATION}
              onClick={() => void sync.resetCloud()}
            >
              {sync.resetting ? "Resetting…" : "Reset cloud"}
            </button>
          </div>
        </Group>
      )}
    </div>
  );
}

/** How the last clean-up or reset went: what it did, or else the error it ended with. */
function ActionOutcome({ action, done, error }: { action: "cleanup" | "reset"; done: string | null; error: string | null }) {
  if (done) {
    return (
      <div className="sync-success" data-testid={`${action}-result`}>
        {done}
      </div>
    );
  }
  if (!error) return null;
  return <ExplainedError error={error} className="sync-error" testId={`${action}-error`} />;
}
