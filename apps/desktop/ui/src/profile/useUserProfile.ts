import { useCallback, useRef, useState } from "react";
import { TIMEZONE_KEY, USER_NAME_KEY, writePref } from "../prefs/localPrefs";
import { type Profile, readStoredProfile } from "./profile";

/**
 * The profile and `saveProfile`, which adopts and stores a whole profile and hands it to `onSave` (the shell writes
 * it to the vault's settings.json).
 */
export function useUserProfile(onSave?: (profile: Profile) => void) {
  const [profile, setProfile] = useState<Profile>(readStoredProfile);
  const saved = useRef(onSave);
  saved.current = onSave;

  const saveProfile = useCallback((next: Profile) => {
    setProfile(next);
    writePref(USER_NAME_KEY, next.name);
    writePref(TIMEZONE_KEY, next.timezone);
    saved.current?.(next);
  }, []);

  return { profile, saveProfile };
}
