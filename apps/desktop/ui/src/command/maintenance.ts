// The daily maintenance checklist, kept per UTC day in local storage.

import { readPref, writePref } from "../prefs/localPrefs";

export interface MaintenanceFlags {
  inbox: boolean;
  distilled: boolean;
  linked: boolean;
}

export const MAINTENANCE_ITEMS: readonly { key: keyof MaintenanceFlags; label: string }[] = [
  { key: "inbox", label: "Capture processed" },
  { key: "distilled", label: "Captures distilled into Insight Notes" },
  { key: "linked", label: "Links added where relevant" },
];

export const maintenanceKey = (date: string) => `velmora-maintenance-${date}`;

const NONE: MaintenanceFlags = { inbox: false, distilled: false, linked: false };

/** The flags of the day; all false when absent or unreadable. */
export function readMaintenance(date: string): MaintenanceFlags {
  const raw = readPref(maintenanceKey(date), null);
  if (raw === null) return { ...NONE };
  try {
    const stored = JSON.parse(raw) as Record<string, unknown> | null;
    if (!stored || typeof stored !== "object") return { ...NONE };
    return { inbox: stored.inbox === true, distilled: stored.distilled === true, linked: stored.linked === true };
  } catch {
    return { ...NONE };
  }
}

export function writeMaintenance(date: string, flags: MaintenanceFlags): void {
  writePref(maintenanceKey(date), JSON.stringify({ inbox: flags.inbox, distilled: flags.distilled, linked: flags.linked }));
}
