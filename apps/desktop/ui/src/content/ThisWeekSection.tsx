// "This Week's Content": the entries dated from today through six days ahead.

import { Calendar } from "lucide-react";
import { useVault } from "../vault/store/VaultProvider";
import { thisWeekEntries, weekSpan } from "./calendar";
import { SectionHeading } from "./SectionHeading";
import { CONTENT_STATUSES, longTypeBadge, statusStyle } from "./statuses";
import { StatusButton, StatusLegend } from "./StatusButton";
import { TypeBadge } from "./TypeBadge";
import { useCalendarActions } from "./useCalendarActions";
import { shownDate } from "../widgets/shownDate";

export function ThisWeekSection() {
  const { vault, navigate } = useVault();
  const actions = useCalendarActions();
  const entries = thisWeekEntries(vault.content.calendar, weekSpan());
  return (
    <section className="content-section content-card" data-testid="this-week">
      <SectionHeading icon={Calendar} text=" This Week's Content">
        <StatusLegend statuses={CONTENT_STATUSES} />
      </SectionHeading>
      {entries.length === 0 ? (
        <p className="content-empty">No content scheduled this week — add entries in the Calendar below.</p>
      ) : (
        <ul className="content-week-list">
          {entries.map((entry) => (
            <li key={entry.id} className="content-week-row" data-entry-id={entry.id}>
              <span className="content-dot" style={{ background: statusStyle(entry.status).colour }} />
              <button type="button" className="content-week-text" onClick={() => navigate("content-editor", entry)}>
                <span className="content-week-hook">
                  {entry.hook}
                  <TypeBadge text={longTypeBadge(entry)} stream={entry.stream} />
                </span>
                <span className="content-meta">
                  {entry.format} · {entry.channel} · {shownDate(entry.date)}
                </span>
              </button>
              <StatusButton status={entry.status} title="Click to advance status" onAdvance={() => actions.advance(entry)} />
              {entry.status === "ready" && (
                <button type="button" className="content-publish" onClick={() => actions.publish(entry)}>
                  ✓ Publish
                </button>
              )}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
