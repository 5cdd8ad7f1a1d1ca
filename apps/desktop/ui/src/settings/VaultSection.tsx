import { FolderOpen } from "lucide-react";
import type { VaultSize } from "../bridge/hostCommands";
import { SettingsGroup, SettingsRow, SettingsSectionHead } from "./SettingsParts";
import { folderName, formatBytes } from "./settingsModel";

export interface VaultSectionProps {
  vaultPath: string;
  size: VaultSize | null;
  onOpenFolder(): void;
  onDisconnect(): void;
}

export function VaultSection({ vaultPath, size, onOpenFolder, onDisconnect }: VaultSectionProps) {
  return (
    <div className="settings-section velmora-view" data-testid="settings-vault">
      <SettingsSectionHead title="Vault" description="Local markdown vault on disk." />
      <SettingsGroup title="Location">
        <div className="settings-vault">
          <FolderOpen size={20} className="settings-vault-icon" />
          <div className="settings-vault-text">
            <div className="settings-label">{folderName(vaultPath)}</div>
            <div className="settings-mono settings-vault-path">{vaultPath}</div>
            <div className="settings-vault-chips" data-testid="vault-size">
              {size ? (
                <>
                  <span className="settings-chip">{formatBytes(size.bytes)}</span>
                  <span className="settings-chip">{size.files.toLocaleString()} files</span>
                </>
              ) : (
                <span className="settings-chip settings-chip--placeholder velmora-skeleton">&nbsp;</span>
              )}
            </div>
          </div>
        </div>
      </SettingsGroup>
      <SettingsGroup title="Actions">
        <SettingsRow label="Open in Explorer" hint="Browse vault files in your OS file manager">
          <button type="button" className="settings-button" onClick={onOpenFolder}>
            Open in Explorer
          </button>
        </SettingsRow>
        <SettingsRow label="Change Vault" hint="Select a different vault folder to connect">
          <button type="button" className="settings-button" onClick={onDisconnect}>
            Change Vault
          </button>
        </SettingsRow>
        <SettingsRow label="Disconnect Vault" hint="Unlink this vault. Your files are not deleted." warning>
          <button type="button" className="settings-button settings-button--warning" onClick={onDisconnect}>
            Disconnect Vault
          </button>
        </SettingsRow>
      </SettingsGroup>
    </div>
  );
}
