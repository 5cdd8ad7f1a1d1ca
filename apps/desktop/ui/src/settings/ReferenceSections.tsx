// The sections that only tell: the keyboard shortcuts and the About page.

import { LogoMark } from "../frame/LogoMark";
import { SettingsGroup, SettingsSectionHead } from "./SettingsParts";
import { APP_VERSION, SHORTCUTS } from "./settingsModel";

export function ShortcutsSection() {
  return (
    <div className="settings-section velmora-view" data-testid="settings-shortcuts">
      <SettingsSectionHead title="Keyboard Shortcuts" description="All hotkeys available in Velmora." />
      <SettingsGroup title="Global">
        {SHORTCUTS.map(([keys, action]) => (
          <div key={keys} className="settings-row">
            <span className="settings-label">{action}</span>
            <span className="settings-keycap">{keys}</span>
          </div>
        ))}
      </SettingsGroup>
    </div>
  );
}

export function AboutSection() {
  return (
    <div className="settings-section velmora-view" data-testid="settings-about">
      <SettingsSectionHead title="About" description="Turn raw thinking into shipped work." />
      <SettingsGroup title="Velmora">
        <div className="settings-about">
          <LogoMark size={36} />
          <div>
            <div className="settings-label">Velmora {APP_VERSION}</div>
            <div className="settings-hint">Vaults are plain markdown files. Your data, your disk. Sync optional.</div>
          </div>
        </div>
      </SettingsGroup>
    </div>
  );
}
