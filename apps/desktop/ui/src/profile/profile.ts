// The user's name and time zone, kept per installation.

import { TIMEZONE_KEY, USER_NAME_KEY, readPref } from "../prefs/localPrefs";

export interface Profile {
  name: string;
  timezone: string;
}

/** The system's current time zone, or "UTC" when it cannot be read. */
export function systemTimeZone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || "UTC";
  } catch {
    return "UTC";
  }
}

export function readStoredProfile(): Profile {
  return {
    name: readPref(USER_NAME_KEY, ""),
    timezone: readPref(TIMEZONE_KEY, null) ?? systemTimeZone(),
  };
}
