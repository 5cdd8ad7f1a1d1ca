// Knowledge review: flagged captures become raw insights or go to the archive; the raw insights are listed.

import { WindowedList } from "../widgets/WindowedList";
import type { FeedItem, Insight } from "../vault/formats/types";
import { TYPE_PREFIX } from "../vault/state/captureText";
import { useNoteLabel } from "../notes/useNoteLabel";

export interface KnowledgeReviewProps {
  flagged: FeedItem[];
  rawInsights: Insight[];
  onConvert: (item: FeedItem) => void;
  onArchive: (item: FeedItem) => void;
}

export function KnowledgeReviewStep({ flagged, rawInsights, onConvert, onArchive }: KnowledgeReviewProps) {
  const label = useNoteLabel();
  return (
    <div className="wr-step" data-step="Knowledge Review">
      <p className="wr-intro">Process flagged items and review new Insight Notes created this week.</p>
      <h3 className="wr-subheading">⚑ Flagged Feed — {flagged.length > 0 ? `${flagged.length} need processing` : "All clear"}</h3>
      {flagged.length === 0 && <p className="wr-empty">No flagged items.</p>}
      {flagged.map((item) => (
        <div key={item.id} className="wr-item" data-feed={item.id}>
          <div className="wr-item-text">
            {item.captureType && TYPE_PREFIX[item.captureType] && <span className="wr-capture-type">{TYPE_PREFIX[item.captureType]}</span>}
            <span>{item.text}</span>
            {item.reaction && <span className="wr-reaction">→ {item.reaction}</span>}
          </div>
          <div className="wr-item-actions">
            <button type="button" className="cc-nudge-primary" onClick={() => onConvert(item)}>
              → Insight
            </button>
            <button type="button" className="cc-nudge-secondary" onClick={() => onArchive(item)}>
              Archive
            </button>
          </div>
        </div>
      ))}
      {rawInsights.length > 0 && (
        <>
          <h3 className="wr-subheading">Raw Insight Notes</h3>
          <WindowedList
            className="wr-plain-list"
            role="list"
            items={rawInsights}
            itemKey={(insight) => insight.id}
            estimatedHeight={24}
            renderItem={(insight) => (
              <div role="listitem">
                <span>{label("insight", insight)}</span> <span className="wr-tag">#raw</span>
              </div>
            )}
          />
        </>
      )}
    </div>
  );
}
