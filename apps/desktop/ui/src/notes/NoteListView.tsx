// The list the shell shows for insights, connections and ideas: filter chips, a search with a quick drop-down, the
// create buttons and one card per note.

import { shownDate } from "../widgets/shownDate";
import { memo, useMemo, useState } from "react";
import { WindowedList } from "../widgets/WindowedList";
import { type KeptPlace, useKeptState } from "../navigation/keptPlace";
import { partialNote, sizeText } from "../vault/formats/partialNotes";
import { cardCounts, cardTexts, chipLabel, countLine, dropdownNotes, dropdownText, filterChips, filterValue, visibleNotes, type ListedNote } from "./noteList";
import "./notes.css";

export interface NoteListViewProps {
  title: string;
  items: readonly ListedNote[];
  /** A CSS colour for the list's accent. */
  accentColor: string;
  onOpen: (item: ListedNote) => void;
  onNew?: () => void;
  newLabel?: string;
  onNew2?: () => void;
  newLabel2?: string;
  filterKey?: string;
  /** What a card calls its note (`noteLabel`). */
  labelOf: (item: ListedNote) => string;
  /** Where the list keeps what it measured while the vault is open, so it lays out as before on the way back. */
  place?: KeptPlace;
}

function NoteListViewBody({ title, items, accentColor, onOpen, onNew, newLabel = "+ New", onNew2, newLabel2 = "+ New 2", filterKey, labelOf, place }: NoteListViewProps) {
  const [rowHeights] = useKeptState<Map<string, number>>(place, "rowHeights", (kept) => kept ?? new Map());
  const [chip, setChip] = useState("all");
  const [search, setSearch] = useState("");
  // Another list (the shell switched lists) starts from all notes and no search.
  const [shownTitle, setShownTitle] = useState(title);
  if (shownTitle !== title) {
    setShownTitle(title);
    setChip("all");
    setSearch("");
  }

  const chips = useMemo(() => filterChips(items, filterKey), [items, filterKey]);
  const visible = useMemo(() => visibleNotes(items, chip, search, filterKey), [items, chip, search, filterKey]);
  const dropdown = dropdownNotes(visible, search);

  return (
    <div className="k-view note-list velmora-view" style={{ ["--list-accent" as string]: accentColor }} data-testid="note-list">
      <header className="k-header">
        <div>
          <h1 className="k-title">{title}</h1>
          <div className="k-subtitle" data-testid="note-list-count">
            {countLine(visible.length, items.length)}
          </div>
        </div>
        <div className="k-header-actions">
          <div className="note-list-search">
            <span className="note-list-search-sign" aria-hidden="true">
              ⌕
            </span>
            <input
              className="k-input"
              value={search}
              placeholder="Search…"
              aria-label="Search"
              onChange={(e) => setSearch(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === "Escape") setSearch("");
              }}
            />
            {dropdown.length > 0 && (
              <div className="k-dropdown" data-testid="note-list-dropdown">
                {dropdown.map((item) => (
                  <button
                    key={item.id}
                    type="button"
                    className="k-option note-list-dropdown-item"
                    onMouseDown={(e) => {
                      e.preventDefault();
                      onOpen(item);
                      setSearch("");
                    }}
                  >
                    <span className="note-list-dropdown-title">{labelOf(item)}</span>
                    <span className="note-list-dropdown-text">{dropdownText(item)}</span>
                  </button>
                ))}
              </div>
            )}
          </div>
          {onNew2 && (
            <button type="button" className="k-btn k-btn--ghost" onClick={onNew2}>
              {newLabel2}
            </button>
          )}
          {onNew && (
            <button type="button" className="k-btn k-btn--accent" onClick={onNew}>
              {newLabel}
            </button>
          )}
        </div>
      </header>

      {chips.length > 0 && (
        <div className="note-list-chips" data-testid="note-list-chips">
          {chips.map((value) => (
            <button key={value} type="button" className={`k-chip${chip === value ? " k-chip--on" : ""}`} aria-pressed={chip === value} onClick={() => setChip(value)}>
              {value === "all" ? "all" : chipLabel(value)}
            </button>
          ))}
        </div>
      )}

      {visible.length === 0 ? (
        <div className="note-list-cards">
          <div className="k-muted note-list-empty">No notes yet.</div>
        </div>
      ) : (
        <WindowedList
          className="note-list-cards"
          items={visible}
          itemKey={(item) => item.id}
          estimatedHeight={76}
          gap={8}
          rowHeights={rowHeights}
          renderItem={(item) => <NoteCard item={item} label={labelOf(item)} filterKey={filterKey} onOpen={onOpen} />}
        />
      )}
    </div>
  );
}

const NoteCard = memo(function NoteCard({ item, label, filterKey, onOpen }: { item: ListedNote; label: string; filterKey?: string; onOpen: (item: ListedNote) => void }) {
  const value = filterValue(item, filterKey);
  const partial = partialNote(item);
  return (
    <button type="button" className="note-card" data-testid="note-card" data-id={item.id} onClick={() => onOpen(item)}>
      <div className="note-card-main">
        <div className="note-card-title-row">
          {Array.isArray(item.links) && item.links.length === 0 && <span className="note-card-dot" title="No connections" aria-label="No connections" />}
          <span className="note-card-title">{label}</span>
          {item.type === "bigIdea" && <span className="note-card-kind">Big Idea</span>}
          {partial && (
            <span className="note-card-kind note-card-kind--large" title="Too large to take in whole: only its first part is shown, read-only">
              {sizeText(partial.size)} · read-only
            </span>
          )}
        </div>
        {cardTexts(item).map((text, i) => (
          <div key={i} className="note-card-text">
            {text}
          </div>
        ))}
      </div>
      <div className="note-card-side">
        {value && <span className="note-card-chip">{chipLabel(value)}</span>}
        {cardCounts(item).map((count) => (
          <span key={count} className="note-card-count">
            {count}
          </span>
        ))}
        {item.created && <span className="note-card-date">{shownDate(item.created)}</span>}
      </div>
    </button>
  );
});

export const NoteListView = memo(NoteListViewBody);
