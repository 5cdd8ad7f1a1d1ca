// Processing the flagged captures one after the other: each is converted through the gate or skipped to the archive.

import type { FeedItem } from "../vault/formats/types";
import type { GateResult } from "../vault/store/storeTypes";
import { ThreeGateFilter } from "./ThreeGateFilter";

export interface BatchOverlayProps {
  queue: readonly FeedItem[];
  onConvert: (item: FeedItem, result: GateResult) => void;
  onSkip: (item: FeedItem) => void;
  onCancel: () => void;
}

export function BatchOverlay({ queue, onConvert, onSkip, onCancel }: BatchOverlayProps) {
  const first = queue[0];
  if (!first) return null;
  let converted = false;
  return (
    <div className="feed-batch-overlay velmora-fade" onMouseDown={onCancel} data-testid="batch-overlay">
      <div className="feed-batch-panel velmora-modal" onMouseDown={(e) => e.stopPropagation()}>
        <div className="feed-batch-header">
          <span>
            Processing {queue.length} item{queue.length === 1 ? "" : "s"}
          </span>
          <button type="button" className="k-icon-btn" aria-label="Cancel batch" onClick={onCancel}>
            ✕
          </button>
        </div>
        <div className="feed-batch-text">{first.text}</div>
        {/* A fresh gate per item: answers given for one capture never confirm the next. */}
        <ThreeGateFilter
          key={first.id}
          embedded
          confirmLabel={`Convert → Editor (${queue.length - 1} left)`}
          onComplete={(result) => {
            converted = true;
            onConvert(first, result);
          }}
          onClose={() => {
            if (!converted) onSkip(first);
          }}
        />
      </div>
    </div>
  );
}
