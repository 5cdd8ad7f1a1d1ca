// Pruning: stale sparks, raw notes and idea seeds are promoted, deleted or archived without leaving the step.

import type { Idea, Insight, Spark } from "../vault/formats/types";
import { sparkAgeWeeks } from "../vault/state/staleItems";
import { clock } from "../clock/clock";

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

export function PruningStep(props: PruningProps) {
  const { sparks, rawNotes, seeds } = props;
  const now = clock.now();
  return (
    <div className="wr-step" data-step="Pruning">
      {sparks.length + rawNotes.length + seeds.length === 0 && <p className="wr-empty">Nothing to prune this week.</p>}
      {sparks.length > 0 && (
        <section className="wr-prune" data-testid="prune-sparks">
          <h3 className="wr-subheading">Sparks to action ({sparks.length} older than 4 weeks)</h3>
          {sparks.map((spark) => (
            <div key={spark.id} className="wr-item" data-spark={spark.id}>
              <div className="wr-item-text">
                <span>{spark.title || "Untitled spark"}</span>
                <span className="wr-age">{sparkAgeWeeks(spark, now)}w</span>
              </div>
              <div className="wr-item-actions">
                <button type="button" className="cc-nudge-primary" onClick={() => props.onPromoteSpark(spark)}>
                  Promote to Seed
                </button>
                <button type="button" className="cc-nudge-secondary" onClick={() => props.onDeleteSpark(spark)}>
                  Delete
                </button>
              </div>
            </div>
          ))}
        </section>
      )}
      {rawNotes.length > 0 && (
        <section className="wr-prune" data-testid="prune-raw-notes">
          <h3 className="wr-subheading">Raw notes to revisit ({rawNotes.length} older than 8 weeks)</h3>
          {rawNotes.map((insight) => (
            <div key={insight.id} className="wr-item" data-insight={insight.id}>
              <div className="wr-item-text">
                <span>{insight.title || "Untitled"}</span>
                <span className="wr-tag">#raw</span>
              </div>
              <div className="wr-item-actions">
                <button type="button" className="cc-nudge-secondary" onClick={() => props.onArchiveNote(insight)}>
                  Archive
                </button>
              </div>
            </div>
          ))}
        </section>
      )}
      {seeds.length > 0 && (
        <section className="wr-prune" data-testid="prune-seeds">
          <h3 className="wr-subheading">Stale idea seeds ({seeds.length} older than 8 weeks)</h3>
          {seeds.map((idea) => (
            <div key={idea.id} className="wr-item" data-idea={idea.id}>
              <div className="wr-item-text">
                <span>{idea.title || "Untitled"}</span>
              </div>
              <div className="wr-item-actions">
                <button type="button" className="cc-nudge-primary" onClick={() => props.onPromoteSeed(idea)}>
                  Promote
                </button>
                <button type="button" className="cc-nudge-secondary" onClick={() => props.onArchiveSeed(idea)}>
                  Archive
                </button>
              </div>
            </div>
          ))}
        </section>
      )}
    </div>
  );
}
