import { useEffect, useRef, useState } from "react";
import { THEME_KEY, writePref } from "../prefs/localPrefs";
import { readStoredProfile } from "../profile/profile";
import { writeSettingsFile } from "../profile/settingsFile";
import { type Theme, readStoredTheme } from "./theme";

/**
 * The current theme and its setter. Each change is stored in local storage and, with a vault, written to
 * settings.json together with the profile's current name and time zone.
 */
export function useLocalTheme(vaultPath?: string) {
  const [theme, setTheme] = useState<Theme>(() => readStoredTheme() ?? "light");
  const lastWritten = useRef(theme);

  useEffect(() => {
    if (theme === lastWritten.current) return;
    lastWritten.current = theme;
    writePref(THEME_KEY, theme);
    if (vaultPath) {
      const { name, timezone } = readStoredProfile();
      void writeSettingsFile(vaultPath, { theme, name, timezone });
    }
  }, [theme, vaultPath]);

  return { theme, setTheme };
}
