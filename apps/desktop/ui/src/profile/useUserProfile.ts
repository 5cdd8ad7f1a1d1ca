import { useCallback, useRef, useState } from "react";
import { TIMEZONE_KEY, USER_NAME_KEY, writePref } from "../prefs/localPrefs";
import type { Theme } from "../theme/theme";
import { type Profile, readStoredProfile } from "./profile";
import { writeSettingsFile } from "./settingsFile";

/** The profile and `saveProfile`, which stores a whole profile and rewrites settings.json with the current theme. */
export function useUserProfile(vaultPath: string | undefined, theme: Theme) {
  const [profile, setProfile] = useState<Profile>(readStoredProfile);
  const themeRef = useRef(theme);
  themeRef.current = theme;

  const saveProfile = useCallback(
    (next: Profile) => {
      setProfile(next);
      writePref(USER_NAME_KEY, next.name);
      writePref(TIMEZONE_KEY, next.timezone);
      if (vaultPath) {
        void writeSettingsFile(vaultPath, { theme: themeRef.current, name: next.name, timezone: next.timezone });
      }
    },
    [vaultPath],
  );

  return { profile, saveProfile };
}
