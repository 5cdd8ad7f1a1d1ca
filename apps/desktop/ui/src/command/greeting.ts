// The command center's header: the local date line and the greeting by the local hour.

import { shownDate } from "../widgets/shownDate";

/** "Good morning" before 12, "Good afternoon" before 17, else "Good evening"; with ", " and the name when one is set. */
export function greeting(now: Date, name: string | null): string {
  const hour = now.getHours();
  const base = hour < 12 ? "Good morning" : hour < 17 ? "Good afternoon" : "Good evening";
  return name && name.trim() !== "" ? `${base}, ${name}` : base;
}

/** The local date with its weekday in the user's locale, e.g. "Saturday, March 8" ("Samstag, 8. März"). */
export function headerDate(now: Date, locale?: string): string {
  return shownDate(now, locale, "weekday");
}
