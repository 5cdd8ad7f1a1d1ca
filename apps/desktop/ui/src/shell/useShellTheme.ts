import { useCallback, useEffect, useMemo, useRef } from "react";
import type { Profile } from "../profile/profile";
import { useUserProfile } from "../profile/useUserProfile";
import { type Theme, applyTheme, createThemeAnimator, readStoredTheme } from "../theme/theme";
import { useLocalTheme } from "../theme/useLocalTheme";
import type { SettingsRecord } from "../vault/store/actions/settingsActions";

/**
 * The shell's theme and profile. The document follows the theme at once; animated changes cross-fade. Once the
 * first vault load has ended, a theme the vault brought with it (copied into local storage by the store) is
 * adopted without animation. A change of either rewrites the vault's settings.json whole, with the other's current
 * value, through `saveSettings`.
 */
export function useShellTheme(loading: boolean, saveSettings: (record: SettingsRecord) => void) {
  const current = useRef<{ theme: Theme; profile: Profile } | null>(null);
  const { theme, setTheme } = useLocalTheme((next) => {
    const profile = current.current?.profile;
    if (profile) saveSettings({ theme: next, name: profile.name, timezone: profile.timezone });
  });
  const { profile, saveProfile } = useUserProfile((next) => {
    saveSettings({ theme: current.current?.theme ?? theme, name: next.name, timezone: next.timezone });
  });
  current.current = { theme, profile };
  const animator = useMemo(() => createThemeAnimator(), []);
  useEffect(() => () => animator.dispose(), [animator]);

  useEffect(() => applyTheme(theme), [theme]);

  const adopted = useRef(false);
  useEffect(() => {
    if (loading || adopted.current) return;
    adopted.current = true;
    const stored = readStoredTheme();
    if (stored) setTheme(stored);
  }, [loading, setTheme]);

  const setThemeAnimated = useCallback((next: Theme) => animator.run(() => setTheme(next)), [animator, setTheme]);
  return { theme, setThemeAnimated, profile, saveProfile };
}
