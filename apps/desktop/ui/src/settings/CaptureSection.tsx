import { useFloatCapture } from "../floating/useFloatCapture";
import { SettingsGroup, SettingsRow, Switch } from "./SettingsParts";

export function CaptureSection() {
  const { enabled, toggle } = useFloatCapture();
  return (
    <div className="settings-section velmora-view" data-testid="settings-capture">
      <SettingsGroup title="Capture">
        <SettingsRow label="Float capture button" hint="⌘⇧C to capture from anywhere">
          <Switch on={enabled} onToggle={() => void toggle()} label="Float capture button" />
        </SettingsRow>
      </SettingsGroup>
    </div>
  );
}
