// What the calendar lists do to an entry: advance its status, publish it, delete it, add one.

import type { CalendarEntry } from "../vault/state/contentTypes";
import { todayIso } from "../vault/state/dates";
import { useVault } from "../vault/store/VaultProvider";
import { addToCalendar, deleteEntry, publishEntry, withStatus } from "./calendar";
import { nextStatus } from "./statuses";

export function useCalendarActions() {
  const { vault, saveContent, deletePerformanceEntry } = useVault();
  const content = vault.content;
  return {
    advance(entry: CalendarEntry) {
      saveContent({ calendar: withStatus(content.calendar, entry.id, nextStatus(entry.status)) });
    },
    publish(entry: CalendarEntry) {
      const published = publishEntry(content, entry.id, todayIso());
      if (published) saveContent(published);
    },
    remove(entry: CalendarEntry) {
      const { linked, calendar, performance } = deleteEntry(content, entry.id);
      for (const p of linked) deletePerformanceEntry(p);
      saveContent({ calendar, performance });
    },
    add(entry: CalendarEntry) {
      saveContent({ calendar: addToCalendar(content.calendar, entry) });
    },
  };
}
