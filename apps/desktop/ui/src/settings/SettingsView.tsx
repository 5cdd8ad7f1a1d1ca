// The view "settings": a rail of sections and the chosen section. Preferences live in local storage; the vault's
// facts and actions call the host directly, and the Sync section goes through the sync store. The view never uses
// the vault store.

import { useEffect, useMemo, useState } from "react";
import { openPath, vaultSize } from "../bridge/hostBridge";
import type { VaultSize } from "../bridge/hostCommands";
import {
  type KpiTargets,
  type WorkingHours,
  readDailyLogRetention,
  readKpiTargets,
  readWorkingHours,
  writeDailyLogRetention,
  writeKpiTargets,
  writeWorkingHours,
} from "../prefs/localPrefs";
import type { Profile } from "../profile/profile";
import type { Theme } from "../theme/theme";
import { AppearanceSection } from "./AppearanceSection";
import { CaptureSection } from "./CaptureSection";
import { ProfileSection } from "./ProfileSection";
import { AboutSection, ShortcutsSection } from "./ReferenceSections";
import { APP_VERSION, SETTINGS_SECTIONS, type SettingsSectionId, folderName, listTimeZones, normaliseRetention } from "./settingsModel";
import { SyncSection } from "./SyncSection";
import { useSavedFlash } from "./useSavedFlash";
import { useSyncSection } from "./useSyncSection";
import { VaultSection } from "./VaultSection";
import { WorkflowSection } from "./WorkflowSection";
import "./settings.css";

export interface SettingsViewProps {
  theme: Theme;
  onThemeChange(theme: Theme): void;
  vaultPath: string;
  onDisconnect(): void;
  profile: Profile;
  onSaveProfile(profile: Profile): void;
}

export function SettingsView(props: SettingsViewProps) {
  const { vaultPath, profile } = props;
  const [section, setSection] = useState<SettingsSectionId>("profile");
  const [saved, flashSaved] = useSavedFlash();
  const timeZones = useMemo(() => listTimeZones(), []);

  // Form copies, taken when the view opens and kept while it is open.
  const [name, setName] = useState(profile.name);
  const [zone, setZone] = useState(profile.timezone);
  const [kpi, setKpi] = useState<KpiTargets>(readKpiTargets);
  const [hours, setHours] = useState<WorkingHours>(readWorkingHours);
  const [retention, setRetention] = useState(() => String(readDailyLogRetention()));
  const [size, setSize] = useState<VaultSize | null>(null);

  const sync = useSyncSection(vaultPath);

  useEffect(() => {
    let current = true;
    setSize(null);
    vaultSize(vaultPath).then(
      (answer) => current && setSize(answer),
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [vaultPath]);

  const saveProfile = (next: Profile) => {
    setName(next.name);
    setZone(next.timezone);
    props.onSaveProfile(next);
    flashSaved();
  };

  const body = (() => {
    switch (section) {
      case "profile":
        return <ProfileSection profile={profile} name={name} onNameChange={setName} zone={zone} timeZones={timeZones} onSave={saveProfile} />;
      case "appearance":
        return <AppearanceSection theme={props.theme} onThemeChange={props.onThemeChange} />;
      case "workflow":
        return (
          <WorkflowSection
            kpi={kpi}
            onKpiChange={setKpi}
            onKpiCommit={() => {
              writeKpiTargets(kpi);
              flashSaved();
            }}
            hours={hours}
            onHoursChange={(next) => {
              setHours(next);
              writeWorkingHours(next);
              flashSaved();
            }}
            retention={retention}
            onRetentionChange={setRetention}
            onRetentionCommit={() => {
              const days = normaliseRetention(retention);
              writeDailyLogRetention(days);
              setRetention(days);
              flashSaved();
            }}
          />
        );
      case "vault":
        return (
          <VaultSection
            vaultPath={vaultPath}
            size={size}
            onOpenFolder={() => void openPath(vaultPath).catch(() => undefined)}
            onDisconnect={props.onDisconnect}
          />
        );
      case "sync":
        return <SyncSection vaultPath={vaultPath} sync={sync} />;
      case "shortcuts":
        return <ShortcutsSection />;
      case "capture":
        return <CaptureSection />;
      case "about":
        return <AboutSection />;
    }
  })();

  return (
    <div className="settings" data-testid="settings-view">
      <nav className="settings-rail" aria-label="Settings sections">
        <div className="settings-rail-head">
          <div className="settings-rail-name">{profile.name || "Your name"}</div>
          <div className="settings-rail-vault" title={vaultPath}>
            {folderName(vaultPath)}
          </div>
        </div>
        {SETTINGS_SECTIONS.map(({ id, label, icon: Icon }) => (
          <button
            type="button"
            key={id}
            className={`settings-rail-item${section === id ? " settings-rail-item--current" : ""}`}
            aria-current={section === id ? "page" : undefined}
            data-section={id}
            onClick={() => setSection(id)}
          >
            <Icon size={14} />
            {label}
          </button>
        ))}
        <div className="settings-rail-foot">
          <span>{APP_VERSION}</span>
          {saved && (
            <span className="settings-saved velmora-fade" data-testid="settings-saved">
              ✓ Saved
            </span>
          )}
        </div>
      </nav>
      <div className="settings-content">{body}</div>
    </div>
  );
}

export default SettingsView;
