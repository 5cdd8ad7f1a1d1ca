// The main window's root: reopens the remembered vault or shows the vault picker, then mounts one vault store
// around the shell for the chosen vault.

import { useEffect, useRef, useState } from "react";
import { openVaultScope } from "../bridge/hostBridge";
import { AppShell } from "../shell/AppShell";
import { normVaultPath, readRememberedVault, rememberVault } from "../startup/rememberedVault";
import { VaultPickerScreen } from "../startup/VaultPickerScreen";
import { hostVaultIO } from "../vault/io/hostVaultIO";
import { seedVault } from "../vault/state/seedVault";
import { VaultErrorBoundary } from "../vault/store/VaultErrorBoundary";
import { VaultProvider } from "../vault/store/VaultProvider";
import { useRipple } from "./useRipple";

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

const seedNewVault = (vaultPath: string) => seedVault(hostVaultIO, vaultPath);

export function App() {
  const [phase, setPhase] = useState<Phase>({ kind: "checking" });
  const started = useRef(false);
  useRipple();

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void reopenRememberedVault().then((path) => setPhase(path ? { kind: "open", path } : { kind: "picker" }));
  }, []);

  const selectVault = (path: string) => {
    rememberVault(path);
    setPhase({ kind: "open", path });
  };

  if (phase.kind === "checking") return null;
  if (phase.kind === "picker") return <VaultPickerScreen onVaultSelected={selectVault} seedVault={seedNewVault} />;
  return (
    <VaultErrorBoundary>
      <VaultProvider vaultPath={phase.path}>
        <AppShell vaultPath={phase.path} />
      </VaultProvider>
    </VaultErrorBoundary>
  );
}
