import type { Profile } from "../profile/profile";
import { systemTimeZone } from "../profile/profile";
import { SettingsGroup, SettingsRow, SettingsSectionHead, blurOnEnter } from "./SettingsParts";

export interface ProfileSectionProps {
  profile: Profile;
  name: string;
  onNameChange(name: string): void;
  zone: string;
  timeZones: readonly string[];
  /** Saves {name, timezone} and flashes "✓ Saved". */
  onSave(profile: Profile): void;
}

export function ProfileSection({ profile, name, onNameChange, zone, timeZones, onSave }: ProfileSectionProps) {
  const zones = timeZones.includes(zone) ? timeZones : [zone, ...timeZones];
  return (
    <div className="settings-section velmora-view" data-testid="settings-profile">
      <SettingsSectionHead title="Profile" description="Your identity within the vault." />
      <SettingsGroup title="Identity">
        <SettingsRow label="Your name" hint="Shown in greetings and review headers">
          <input
            type="text"
            className="settings-input"
            aria-label="Your name"
            placeholder="Your name…"
            value={name}
            onChange={(e) => onNameChange(e.target.value)}
            onKeyDown={blurOnEnter}
            onBlur={() => {
              if (name !== profile.name) onSave({ name, timezone: zone });
            }}
          />
        </SettingsRow>
        <SettingsRow
          label="Timezone"
          hint={
            <>
              Detected: <span className="settings-mono">{systemTimeZone()}</span>
            </>
          }
        >
          <select className="settings-input" aria-label="Timezone" value={zone} onChange={(e) => onSave({ name, timezone: e.target.value })}>
            {zones.map((z) => (
              <option key={z} value={z}>
                {z}
              </option>
            ))}
          </select>
        </SettingsRow>
      </SettingsGroup>
    </div>
  );
}
