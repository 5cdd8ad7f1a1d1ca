// Next week setup: the primary outcome of the coming week, which completes the review.

export function NextWeekStep({ draft, onDraftChange }: { draft: string; onDraftChange: (text: string) => void }) {
  return (
    <div className="wr-step" data-step="Next Week Setup">
      <p className="wr-intro">Set your Primary Outcome for next week. This locks into the Command Center.</p>
      <label className="wr-next-week">
        <span className="wr-next-week-label">
          Primary Outcome for Next Week <span className="wr-required">*required</span>
        </span>
        <textarea
          rows={3}
          autoFocus
          placeholder="Next week is a win if…"
          value={draft}
          onChange={(e) => onDraftChange(e.target.value)}
        />
      </label>
    </div>
  );
}
