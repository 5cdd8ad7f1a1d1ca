// "Weekly Content Review": a four-item check-list for the week, kept in local storage, with the help each item
// needs from the vault and a banner when the loop broke or the week runs out.

import { useState, type ReactNode } from "react";
import type { Insight, Spark } from "../vault/formats/types";
import { randomId } from "../vault/io/ids";
import { todayIso } from "../vault/state/dates";
import type { ActiveNote } from "../vault/store/storeTypes";
import { useVault } from "../vault/store/VaultProvider";
import { formatCount } from "./performanceLog";
import {
  HINT_ROWS_SHOWN,
  calendarAhead,
  flaggedHint,
  loggedHint,
  recentEntries,
  sparkHintCounts,
  sparkHints,
  type SparkRow,
} from "./reviewHints";
import {
  REVIEW_CHECKS,
  isComplete,
  readContentReview,
  reviewBanner,
  tickedCount,
  toggleCheck,
  writeContentReview,
  type ReviewCheck,
} from "./reviewState";
import { SectionHeading } from "./SectionHeading";
import { statusStyle } from "./statuses";
import { shownDate } from "../widgets/shownDate";

const QUESTIONS: Record<ReviewCheck, string> = {
  logged: "Logged every piece published this week in the Performance Log?",
  flagged: "Flagged the strongest performing and most surprising pieces as insights?",
  calendar: "Filled the Calendar one week ahead using current streams and cadence rules?",
  pruned: "Pruned sparks past 4 weeks and added new linked insight notes as fresh sparks?",
};

export interface WeeklyContentReviewProps {
  /** Opens a spark's promote form in "Insight Sparks" and brings it into view. */
  onPromoteSpark: (id: string) => void;
}

export function WeeklyContentReview({ onPromoteSpark }: WeeklyContentReviewProps) {
  const { vault } = useVault();
  const [state, setState] = useState(readContentReview);

  const tick = (check: ReviewCheck) => {
    // Read again: the week may have turned since the list was shown, and only this week's ticks may change.
    const next = toggleCheck(readContentReview(), check);
    writeContentReview(next);
    setState(next);
  };

  const banner = reviewBanner(state);
  const recent = recentEntries(vault.content.performance);
  const hints = sparkHints(vault.sparks, vault.insights);
  const counts = sparkHintCounts(hints);

  const help: Record<ReviewCheck, ReactNode> = {
    logged: <LoggedHelp recent={recent} />,
    flagged: <FlaggedHelp recent={recent} />,
    calendar: <CalendarHelp />,
    pruned: <PrunedHelp hints={hints} hasSparks={vault.sparks.length > 0} onPromoteSpark={onPromoteSpark} />,
  };

  return (
    <section className="content-section content-card" data-testid="content-review">
      <SectionHeading text="Weekly Content Review">
        <span className="content-review-progress" data-testid="review-progress">
          {isComplete(state) ? "✓ Complete" : `${tickedCount(state)} / 4`} · 15 min
        </span>
      </SectionHeading>
      {banner && (
        <div className="content-banner" role="status">
          {banner}
        </div>
      )}
      <ol className="content-review-list">
        {REVIEW_CHECKS.map((check) => {
          const ticked = state.checks[check] === true;
          return (
            <li key={check} className={`content-review-item${ticked ? " content-review-item--done" : ""}`} data-check={check}>
              <label className="content-check">
                <input type="checkbox" checked={ticked} onChange={() => tick(check)} />
                <span className="content-review-question">
                  {QUESTIONS[check]}
                  {check === "pruned" && counts && <span className="content-muted"> {counts}</span>}
                </span>
              </label>
              {!ticked && <div className="content-review-help">{help[check]}</div>}
            </li>
          );
        })}
      </ol>
    </section>
  );
}

function LoggedHelp({ recent }: { recent: Parameters<typeof loggedHint>[0] }) {
  const hint = loggedHint(recent);
  if (hint.kind === "none") {
    return <p className="content-hint">No published content logged this week — add entries to the Performance Log below, or check off to skip.</p>;
  }
  if (hint.kind === "complete") return <p className="content-hint">All entries have metrics filled in.</p>;
  return (
    <ul className="content-hint-list">
      {hint.entries.map((p, i) => (
        <li key={i}>
          <span>{p.title}</span> <span className="content-meta">{p.platform} · missing metrics</span>
        </li>
      ))}
    </ul>
  );
}

function FlaggedHelp({ recent }: { recent: Parameters<typeof flaggedHint>[0] }) {
  const hint = flaggedHint(recent);
  if (hint.kind === "none") return null;
  if (hint.kind === "all-flagged") return <p className="content-hint">All top performers already flagged.</p>;
  return (
    <div>
      <div className="content-hint-title">Top performers this week</div>
      <ul className="content-hint-list">
        {hint.entries.map((p, i) => (
          <li key={i}>
            <span>{p.title}</span>{" "}
            <span className="content-meta">
              {formatCount(p.opens)} opens · {formatCount(p.clicks)} clicks
            </span>
          </li>
        ))}
      </ul>
    </div>
  );
}

function CalendarHelp() {
  const { vault } = useVault();
  const ahead = calendarAhead(vault.content.calendar);
  if (ahead.length === 0) return <p className="content-hint">Calendar empty for next week — add entries in Content Calendar above.</p>;
  return (
    <ul className="content-hint-list">
      {ahead.map((entry) => {
        const status = statusStyle(entry.status);
        return (
          <li key={entry.id}>
            <span style={{ color: status.colour }}>{status.icon}</span> <span>{entry.hook}</span>{" "}
            <span className="content-meta">
              {shownDate(entry.date)} · {entry.channel}
            </span>
          </li>
        );
      })}
    </ul>
  );
}

interface PrunedHelpProps {
  hints: ReturnType<typeof sparkHints>;
  hasSparks: boolean;
  onPromoteSpark: (id: string) => void;
}

function PrunedHelp({ hints, hasSparks, onPromoteSpark }: PrunedHelpProps) {
  const { navigate, deleteSpark, saveSpark } = useVault();
  const { toPrune, toPromote, toSpark } = hints;
  if (toPrune.length === 0 && toPromote.length === 0 && toSpark.length === 0) {
    return (
      <p className="content-hint">
        {hasSparks ? "Pipeline healthy — nothing to prune or add." : "No sparks yet — check off to skip until you've built up a few weeks of sparks."}
      </p>
    );
  }
  const sparkFrom = (insight: Insight): Spark => ({
    id: randomId(),
    title: insight.title,
    created: todayIso(),
    age_weeks: 0,
    flag: null,
    sourceInsight: insight.id,
  });
  return (
    <div className="content-hint-groups">
      <HintGroup
        rows={toPrune}
        more={(n) => `Show ${n} more to prune →`}
        row={({ item, figure }: SparkRow<Spark>) => (
          <>
            <span className="content-hint-tag content-hint-tag--prune">PRUNE</span>
            <span className="content-hint-title-text">{item.title}</span>
            <span className="content-meta">{figure}w</span>
            <button type="button" className="content-link-button" onClick={() => deleteSpark(item.id)}>
              Prune
            </button>
          </>
        )}
      />
      <HintGroup
        rows={toPromote}
        more={(n) => `Show ${n} more to promote →`}
        row={({ item, figure }: SparkRow<Spark>) => (
          <>
            <span className="content-hint-tag content-hint-tag--promote">PROMOTE</span>
            <span className="content-hint-title-text">{item.title}</span>
            <span className="content-meta">{figure} links</span>
            <button type="button" className="content-link-button" onClick={() => onPromoteSpark(item.id)}>
              ↑ Promote
            </button>
          </>
        )}
      />
      <HintGroup
        rows={toSpark}
        more={(n) => `Show ${n} more →`}
        row={({ item, figure }: SparkRow<Insight>) => (
          <>
            <span className="content-hint-tag content-hint-tag--spark">SPARK</span>
            <button type="button" className="content-title-button content-hint-title-text" onClick={() => navigate("editor", item as unknown as ActiveNote)}>
              {item.title}
            </button>
            <span className="content-meta">{figure} links</span>
            <button type="button" className="content-link-button" onClick={() => saveSpark(sparkFrom(item))}>
              + Spark
            </button>
          </>
        )}
      />
    </div>
  );
}

interface HintGroupProps<T> {
  rows: SparkRow<T>[];
  more: (n: number) => string;
  row: (row: SparkRow<T>) => ReactNode;
}

/** A group's first rows, and a button that shows the rest for as long as the view stays open. */
function HintGroup<T extends { id: string }>({ rows, more, row }: HintGroupProps<T>) {
  const [all, setAll] = useState(false);
  if (rows.length === 0) return null;
  const shown = all ? rows : rows.slice(0, HINT_ROWS_SHOWN);
  return (
    <div className="content-hint-group">
      {shown.map((r) => (
        <div key={r.item.id} className="content-hint-row">
          {row(r)}
        </div>
      ))}
      {!all && rows.length > HINT_ROWS_SHOWN && (
        <button type="button" className="content-link-button" onClick={() => setAll(true)}>
          {more(rows.length - HINT_ROWS_SHOWN)}
        </button>
      )}
    </div>
  );
}
