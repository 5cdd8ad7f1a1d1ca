import type { Theme } from "../theme/theme";
import { SettingsGroup, SettingsSectionHead } from "./SettingsParts";
import { THEME_LABELS, THEME_PREVIEWS } from "./settingsModel";

const THEMES: readonly Theme[] = ["light", "dark"];
const WINDOW_DOTS = ["#ff5f56", "#ffbd2e", "#28c840"];

export function AppearanceSection({ theme, onThemeChange }: { theme: Theme; onThemeChange(theme: Theme): void }) {
  return (
    <div className="settings-section velmora-view" data-testid="settings-appearance">
      <SettingsSectionHead title="Appearance" description="Themes and visual preferences." />
      <SettingsGroup title="Theme">
        <div className="settings-themes">
          {THEMES.map((t) => {
            const colours = THEME_PREVIEWS[t];
            const current = t === theme;
            return (
              <button
                type="button"
                key={t}
                className={`settings-theme-card${current ? " settings-theme-card--current" : ""}`}
                aria-pressed={current}
                onClick={() => onThemeChange(t)}
              >
                <span className="settings-theme-preview" style={{ background: colours.bg }}>
                  <span className="settings-theme-dots">
                    {WINDOW_DOTS.map((dot) => (
                      <span key={dot} className="settings-theme-dot" style={{ background: dot }} />
                    ))}
                  </span>
                  <span className="settings-theme-bar" style={{ background: colours.accent }} />
                  <span className="settings-theme-text" style={{ background: colours.text }} />
                  <span className="settings-theme-text settings-theme-text--short" style={{ background: colours.text }} />
                  <span className="settings-theme-chips">
                    <span className="settings-theme-chip" style={{ background: colours.s2 }} />
                    <span className="settings-theme-chip" style={{ background: colours.accent }} />
                  </span>
                  <span className="settings-theme-surface" style={{ background: colours.s1 }} />
                </span>
                <span className="settings-theme-foot">
                  <span className="settings-theme-label">{THEME_LABELS[t].label}</span>
                  <span className="settings-theme-description">{THEME_LABELS[t].description}</span>
                </span>
                {current && <span className="settings-theme-badge">✓</span>}
              </button>
            );
          })}
        </div>
      </SettingsGroup>
    </div>
  );
}
