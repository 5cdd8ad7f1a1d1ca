// Pruning: stale sparks, raw notes and idea seeds are promoted, deleted or archived without leaving the step.

import type { ReactNode } from "react";
import type { Idea, Insight, Spark } from "../vault/formats/types";
import { sparkAgeWeeks } from "../vault/state/staleItems";
import { clock } from "../clock/clock";
import { WindowedList } from "../widgets/WindowedList";
import { useNoteLabel } from "../notes/useNoteLabel";

export interface PruningProps {
  sparks: Spark[];
  rawNotes: Insight[];
  seeds: Idea[];
  onPromoteSpark: (spark: Spark) => void;
  onDeleteSpark: (spark: Spark) => void;
  onArchiveNote: (insight: Insight) => void;
  onPromoteSeed: (idea: Idea) => void;
  onArchiveSeed: (idea: Idea) => void;
}

type Action = [label: string, run: () => void, primary?: boolean];

/** One stale item: what it is, and the buttons that settle it. `mark` names it for lookups (data-spark="…"). */
function PruneRow({ mark, children, actions }: { mark: Record<string, string>; children: ReactNode; actions: Action[] }) {
  return (
    <div className="wr-item" {...mark}>
      <div className="wr-item-text">{children}</div>
      <div className="wr-item-actions">
        {actions.map(([label, run, primary]) => (
          <button type="button" key={label} className={primary ? "cc-nudge-primary" : "cc-nudge-secondary"} onClick={run}>
            {label}
          </button>
        ))}
      </div>
    </div>
  );
}

function PruneSection({ testId, title, children }: { testId: string; title: string; children: ReactNode }) {
  return (
    <section className="wr-prune" data-testid={testId}>
      <h3 className="wr-subheading">{title}</h3>
      {children}
    </section>
  );
}

export function PruningStep(props: PruningProps) {
  const { sparks, rawNotes, seeds } = props;
  const now = clock.now();
  const label = useNoteLabel();
  return (
    <div className="wr-step" data-step="Pruning">
      {sparks.length + rawNotes.length + seeds.length === 0 && <p className="wr-empty">Nothing to prune this week.</p>}
      {sparks.length > 0 && (
        <PruneSection testId="prune-sparks" title={`Sparks to action (${sparks.length} older than 4 weeks)`}>
          {sparks.map((spark) => (
            <PruneRow
              key={spark.id}
              mark={{ "data-spark": spark.id }}
              actions={[
                ["Promote to Seed", () => props.onPromoteSpark(spark), true],
                ["Delete", () => props.onDeleteSpark(spark)],
              ]}
            >
              <span>{label("spark", spark)}</span>
              <span className="wr-age">{sparkAgeWeeks(spark, now)}w</span>
            </PruneRow>
          ))}
        </PruneSection>
      )}
      {rawNotes.length > 0 && (
        <PruneSection testId="prune-raw-notes" title={`Raw notes to revisit (${rawNotes.length} older than 8 weeks)`}>
          <WindowedList
            items={rawNotes}
            itemKey={(insight) => insight.id}
            estimatedHeight={44}
            gap={8}
            renderItem={(insight) => (
              <PruneRow mark={{ "data-insight": insight.id }} actions={[["Archive", () => props.onArchiveNote(insight)]]}>
                <span>{label("insight", insight)}</span>
                <span className="wr-tag">#raw</span>
              </PruneRow>
            )}
          />
        </PruneSection>
      )}
      {seeds.length > 0 && (
        <PruneSection testId="prune-seeds" title={`Stale idea seeds (${seeds.length} older than 8 weeks)`}>
          {seeds.map((idea) => (
            <PruneRow
              key={idea.id}
              mark={{ "data-idea": idea.id }}
              actions={[
                ["Promote", () => props.onPromoteSeed(idea), true],
                ["Archive", () => props.onArchiveSeed(idea)],
              ]}
            >
              <span>{label("idea", idea)}</span>
            </PruneRow>
          ))}
        </PruneSection>
      )}
    </div>
  );
}
