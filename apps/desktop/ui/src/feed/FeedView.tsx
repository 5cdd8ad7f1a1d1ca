// The capture inbox: captures land here unfiltered and leave either as raw insight notes, through the three-gate
// filter, or to the archive.

import { Inbox } from "lucide-react";
import { type ReactNode, useCallback, useMemo, useState } from "react";
import { nowIso } from "../vault/state/dates";
import type { FeedItem } from "../vault/formats/types";
import { randomId } from "../vault/io/ids";
import type { ActiveNote, GateResult } from "../vault/store/storeTypes";
import { useVault } from "../vault/store/VaultProvider";
import { BatchOverlay } from "./BatchOverlay";
import { CaptureForm, type CaptureDraft } from "./CaptureForm";
import { FeedItemCard } from "./FeedItemCard";
import { SORT_CHIPS, feedSummary, sortByAge, type SortMode } from "./feedCards";
import { ThreeGateFilter } from "./ThreeGateFilter";
import "../notes/notes.css";
import "./feed.css";

const EMPTY_DRAFT: CaptureDraft = { text: "", reaction: "", type: "idea" };

export function FeedView() {
  const { vault, addFeedItem, updateFeedItem, archiveFeedItem, prepareFeedInsight, setNoteGateResult, navigate } = useVault();
  const feed = vault.feed;
  const [formOpen, setFormOpen] = useState(false);
  const [draft, setDraft] = useState<CaptureDraft>(EMPTY_DRAFT);
  const [sortMode, setSortMode] = useState<SortMode>("flagged");
  const [converting, setConverting] = useState<FeedItem | null>(null);
  const [queue, setQueue] = useState<FeedItem[]>([]);

  const flagged = useMemo(() => feed.filter((f) => f.flagged), [feed]);

  const saveCapture = () => {
    const text = draft.text.trim();
    if (!text) return;
    addFeedItem({ id: randomId(), text, reaction: draft.reaction.trim(), age: 0, flagged: false, created: nowIso(), captureType: draft.type });
    setDraft(EMPTY_DRAFT);
    setFormOpen(false);
  };

  const cancelCapture = () => {
    setDraft((d) => ({ ...d, type: "idea" }));
    setFormOpen(false);
  };

  const convert = (item: FeedItem, result: GateResult) => {
    const insight = prepareFeedInsight(item);
    setConverting(null);
    setNoteGateResult(result);
    navigate("editor", insight as unknown as ActiveNote);
  };

  const onArchive = useCallback((id: string) => archiveFeedItem(id), [archiveFeedItem]);
  const onUpdateReaction = useCallback((id: string, reaction: string) => updateFeedItem(id, { reaction }), [updateFeedItem]);
  const onFlag = useCallback((id: string, value: boolean) => updateFeedItem(id, { flagged: value }), [updateFeedItem]);
  const onConvert = useCallback((item: FeedItem) => setConverting(item), []);

  const card = (item: FeedItem) => (
    <FeedItemCard key={item.id} item={item} onConvert={onConvert} onArchive={onArchive} onUpdateReaction={onUpdateReaction} onFlag={onFlag} />
  );

  let lists: ReactNode;
  if (feed.length === 0) {
    lists = <FeedEmpty />;
  } else if (sortMode === "flagged") {
    const recent = feed.filter((f) => !f.flagged);
    lists = (
      <>
        {flagged.length > 0 && (
          <section className="feed-section" data-testid="feed-flagged">
            <h3 className="k-section-title feed-section-title--flagged">⚑ Flagged — needs processing</h3>
            {flagged.map(card)}
          </section>
        )}
        {recent.length > 0 && (
          <section className="feed-section" data-testid="feed-recent">
            <h3 className="k-section-title">Recent</h3>
            {recent.map(card)}
          </section>
        )}
      </>
    );
  } else {
    lists = (
      <section className="feed-section" data-testid="feed-all">
        {sortByAge(feed, sortMode).map(card)}
      </section>
    );
  }

  return (
    <div className="k-view feed-view velmora-view" data-testid="feed-view">
      <header className="k-header">
        <div>
          <h1 className="k-title">Feed / Inbox</h1>
          <div className="k-subtitle">{feedSummary(feed)}</div>
        </div>
        <div className="k-header-actions">
          {SORT_CHIPS.map((chip) => (
            <button
              key={chip.mode}
              type="button"
              className={`k-chip${sortMode === chip.mode ? " k-chip--on" : ""}`}
              aria-pressed={sortMode === chip.mode}
              onClick={() => setSortMode(chip.mode)}
            >
              {chip.label}
            </button>
          ))}
          {flagged.length > 0 && (
            <button type="button" className="k-btn k-btn--coral" onClick={() => setQueue([...flagged])}>
              Process All ({flagged.length})
            </button>
          )}
          <button type="button" className="k-btn k-btn--knowledge" onClick={() => setFormOpen((open) => !open)}>
            {formOpen ? "✕ Cancel" : "+ Capture"}
          </button>
        </div>
      </header>

      {formOpen && <CaptureForm draft={draft} onChange={setDraft} onSave={saveCapture} onCancel={cancelCapture} />}
      {lists}

      {converting && (
        <ThreeGateFilter key={converting.id} confirmLabel="Open Editor →" onComplete={(result) => convert(converting, result)} onClose={() => setConverting(null)} />
      )}
      {queue.length > 0 && (
        <BatchOverlay
          queue={queue}
          onConvert={convert}
          onSkip={(item) => {
            archiveFeedItem(item.id);
            setQueue((q) => q.slice(1));
          }}
          onCancel={() => setQueue([])}
        />
      )}
    </div>
  );
}

function FeedEmpty() {
  return (
    <div className="feed-empty" data-testid="feed-empty">
      <Inbox size={28} strokeWidth={1.5} aria-hidden="true" />
      <div className="feed-empty-title">Capture is empty</div>
      <p>Add anything worth keeping — a thought, a quote, a question, a link. Don't filter. Just capture.</p>
      <div className="feed-prefixes">
        <div className="feed-prefixes-title">Prefixes that help:</div>
        <div>
          <span className="feed-symbol feed-symbol--content">✦</span> ideas
        </div>
        <div>
          <span className="feed-symbol feed-symbol--project">?</span> questions
        </div>
        <div>
          <span className="feed-symbol feed-symbol--knowledge">"</span> quotes
        </div>
      </div>
    </div>
  );
}

export default FeedView;
