// One capture in the feed: its symbol, text, age, flag and reaction, with the two ways out (convert or archive).

import { memo, useEffect, useRef, useState } from "react";
import { RichTextarea } from "../editor/RichTextarea";
import type { FeedItem } from "../vault/formats/types";
import { ageBadge, captureSymbol, cardTint } from "./feedCards";

export interface FeedItemCardProps {
  item: FeedItem;
  onConvert: (item: FeedItem) => void;
  onArchive: (id: string) => void;
  onUpdateReaction: (id: string, reaction: string) => void;
  onFlag: (id: string, flagged: boolean) => void;
}

function FeedItemCardView({ item, onConvert, onArchive, onUpdateReaction, onFlag }: FeedItemCardProps) {
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState(item.reaction ?? "");
  // Set once an edit ended (saved or abandoned), so the blur that follows the field's removal does nothing.
  const ended = useRef(false);

  useEffect(() => {
    if (!editing) setDraft(item.reaction ?? "");
  }, [editing, item.reaction]);

  const symbol = captureSymbol(item);
  const badge = ageBadge(item);
  const tint = cardTint(item);

  const startEditing = () => {
    ended.current = false;
    setDraft(item.reaction ?? "");
    setEditing(true);
  };
  const saveReaction = () => {
    if (ended.current) return;
    ended.current = true;
    // A reaction only looked at is not written again.
    if (draft !== (item.reaction ?? "")) onUpdateReaction(item.id, draft.trim());
    setEditing(false);
  };
  const abandon = () => {
    ended.current = true;
    setDraft(item.reaction ?? "");
    setEditing(false);
  };

  return (
    <div className={`feed-card feed-card--${tint} velmora-fade`} data-testid="feed-card" data-id={item.id}>
      <div className="feed-card-top">
        {symbol.symbol !== null && (
          <span className={`feed-symbol${symbol.accent ? ` feed-symbol--${symbol.accent}` : ""}`} aria-hidden="true">
            {symbol.symbol}
          </span>
        )}
        <div className="feed-card-text">{symbol.text}</div>
        <div className="feed-card-meta">
          {item.flagged && <span className="feed-flagged-label">⚑ FLAGGED</span>}
          <span className={`feed-age feed-age--${badge.colour}${badge.boxed ? " feed-age--boxed" : ""}`} title={badge.tooltip}>
            {badge.text}
          </span>
          <button
            type="button"
            className={`feed-flag${item.flagged ? " feed-flag--on" : ""}`}
            title={item.flagged ? "Unflag" : "Flag for processing"}
            aria-label={item.flagged ? "Unflag" : "Flag for processing"}
            onClick={() => onFlag(item.id, !item.flagged)}
          >
            ⚑
          </button>
        </div>
      </div>
      <div className="feed-reaction">
        <div className="feed-reaction-label">Reaction</div>
        {editing ? (
          <RichTextarea
            value={draft}
            onValueChange={setDraft}
            onBlur={saveReaction}
            onEnterSubmit={saveReaction}
            onEscape={abandon}
            minRows={2}
            autoFocus
          />
        ) : (
          <button type="button" className={`feed-reaction-text${item.reaction ? "" : " feed-reaction-text--empty"}`} onClick={startEditing}>
            {item.reaction || "Click to add reaction…"}
          </button>
        )}
      </div>
      <div className="feed-card-actions">
        <button type="button" className="k-btn k-btn--knowledge" onClick={() => onConvert(item)}>
          → Convert to Insight Note
        </button>
        <button type="button" className="k-btn k-btn--ghost" onClick={() => onArchive(item.id)}>
          Archive
        </button>
      </div>
    </div>
  );
}

export const FeedItemCard = memo(FeedItemCardView);
