// The main window's root: reopens the remembered vault or shows the vault picker, then mounts one vault store and
// one sync store around the shell for the chosen vault.

import { useEffect, useRef, useState } from "react";
import { openVaultScope } from "../bridge/hostBridge";
import { startFloatCapture } from "../floating/floatCapture";
import { AppShell } from "../shell/AppShell";
import { preloadView } from "../shell/viewRegistry";
import { normVaultPath, readRememberedVault, rememberVault } from "../startup/rememberedVault";
import { VaultPickerScreen } from "../startup/VaultPickerScreen";
import { SyncProvider } from "../sync/SyncProvider";
import { hostVaultIO } from "../vault/io/hostVaultIO";
import { seedVault } from "../vault/state/seedVault";
import { VaultErrorBoundary } from "../vault/store/VaultErrorBoundary";
import { VaultProvider } from "../vault/store/VaultProvider";
import { useRipple } from "./useRipple";
import "./app.css";

type Phase = { kind: "checking" } | { kind: "picker" } | { kind: "open"; path: string };

/**
 * The remembered vault to open at start-up, or null for the picker. The folder is granted to the file service
 * first; a folder that is gone (or a failed grant) shows the picker without a message. The remembered text itself
 * is left as it was written.
 */
export async function reopenRememberedVault(): Promise<string | null> {
  const remembered = readRememberedVault();
  if (remembered === null) return null;
  const path = normVaultPath(remembered);
  try {
    return (await openVaultScope(path)) ? path : null;
  } catch {
    return null;
  }
}

/**
 * Where opening a vault starts; the shell marks where the notes are loaded and where its first view's own content is
 * drawn (the benchmark reads all three).
 */
function markVaultOpening(): void {
  performance.mark?.("velmora-vault-opening");
}

const seedNewVault = (vaultPath: string) => seedVault(hostVaultIO, vaultPath);

export function App() {
  const [phase, setPhase] = useState<Phase>({ kind: "checking" });
  const started = useRef(false);
  useRipple();

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    // The capture switch's on state comes back at once, whatever vault opens (or none).
    void startFloatCapture();
    void reopenRememberedVault().then((path) => {
      if (path) markVaultOpening();
      setPhase(path ? { kind: "open", path } : { kind: "picker" });
    });
  }, []);

  const selectVault = (path: string) => {
    markVaultOpening();
    rememberVault(path);
    setPhase({ kind: "open", path });
  };

  return (
    <div className="app-root" data-testid="app-root">
      {phase.kind === "picker" && <VaultPickerScreen onVaultSelected={selectVault} seedVault={seedNewVault} />}
      {phase.kind === "open" && (
        <VaultErrorBoundary>
          <VaultProvider vaultPath={phase.path} prepareView={preloadView}>
            <SyncProvider vaultPath={phase.path}>
              <AppShell vaultPath={phase.path} />
            </SyncProvider>
          </VaultProvider>
        </VaultErrorBoundary>
      )}
    </div>
  );
}
