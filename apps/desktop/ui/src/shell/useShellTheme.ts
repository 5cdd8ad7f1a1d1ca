import { useCallback, useEffect, useMemo, useRef } from "react";
import { useUserProfile } from "../profile/useUserProfile";
import { type Theme, applyTheme, createThemeAnimator, readStoredTheme } from "../theme/theme";
import { useLocalTheme } from "../theme/useLocalTheme";

/**
 * The shell's theme and profile. The document follows the theme at once; animated changes cross-fade. Once the
 * first vault load has ended, a theme the vault brought with it (copied into local storage by the store) is
 * adopted without animation.
 */
export function useShellTheme(vaultPath: string, loading: boolean) {
  const { theme, setTheme } = useLocalTheme(vaultPath);
  const { profile, saveProfile } = useUserProfile(vaultPath, theme);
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
