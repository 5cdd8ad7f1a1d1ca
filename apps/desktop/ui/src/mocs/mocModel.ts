// What the maps-of-content view derives from the store: maps not reviewed for 90 days and the notes of a map.

import { clock } from "../clock/clock";
import type { Connection, Insight, Moc } from "../vault/formats/types";
import { wholeDaysSince } from "../vault/state/dates";

export const REVIEW_AFTER_DAYS = 90;
export const NOTES_SHOWN = 4;

/** Whole days since the map was confirmed; null when its date cannot be read. */
export function daysSinceConfirmed(moc: Pick<Moc, "confirmedAt">, now = clock.now()): number | null {
  return wholeDaysSince(moc.confirmedAt, now);
}

/** Active maps confirmed more than 90 whole days ago. */
export function staleMocs(mocs: readonly Moc[], now = clock.now()): Moc[] {
  return mocs.filter((m) => {
    const days = m.status === "active" ? daysSinceConfirmed(m, now) : null;
    return days !== null && days > REVIEW_AFTER_DAYS;
  });
}

export function staleBannerCount(count: number): string {
  return `${count} MOC${count === 1 ? "" : "s"}`;
}

/** The map's contributing connections that exist, in store order. */
export function contributingConnections(moc: Pick<Moc, "contributingNotes">, connections: readonly Connection[]): Connection[] {
  const ids = Array.isArray(moc.contributingNotes) ? moc.contributingNotes : [];
  return connections.filter((c) => ids.includes(c.id));
}

/** A connection's sources that exist, in source order. */
export function sourceInsights(connection: Pick<Connection, "sources">, insights: readonly Insight[]): Insight[] {
  const sources = Array.isArray(connection.sources) ? connection.sources : [];
  return sources.map((id) => insights.find((i) => i.id === id)).filter((i): i is Insight => i !== undefined);
}
