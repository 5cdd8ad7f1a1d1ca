// The reference library: frameworks, templates, bookmarks, checklists, tools and definitions, with category and tag
// filters, a search, and an editor that saves as the user types.

import { useMemo } from "react";
import { useKeptState } from "../navigation/keptPlace";
import type { ShellViewProps } from "../navigation/shellViewProps";
import type { ReferenceItem } from "../vault/formats/types";
import { randomId } from "../vault/io/ids";
import { todayIso } from "../vault/state/dates";
import { useVault } from "../vault/store/VaultProvider";
import { ReferenceEditor } from "./ReferenceEditor";
import { ReferenceFilterBar } from "./ReferenceFilterBar";
import { NO_FILTERS, type ReferenceFilters, listedName, newReferenceItem, referenceCountLine, sameReference, searchSuggestions, visibleReferences } from "./referenceItems";
import { ReferenceList } from "./ReferenceList";
import { ReferenceSearch } from "./ReferenceSearch";
import { useReferenceDraft } from "./useReferenceDraft";
import "./reference.css";

// The user comes back to the library as they left it: the same filters, the same item selected (the first one
// when it is gone) and the list scrolled where it was.
export function ReferenceView({ place }: Partial<Pick<ShellViewProps, "place">>) {
  const { vault, noteFiles, saveReferenceItem, archiveReferenceItem } = useVault();
  const items = vault.reference;
  const [selectedId, setSelectedId] = useKeptState<string | null>(place, "selected", (kept) =>
    kept != null && items.some((item) => item.id === kept) ? kept : (items[0]?.id ?? null),
  );
  const [filters, setFilters] = useKeptState<ReferenceFilters>(place, "filters", (kept) => kept ?? NO_FILTERS);
  const selected = selectedId === null ? null : (items.find((item) => item.id === selectedId) ?? null);
  const { draft, state } = useReferenceDraft(selected, saveReferenceItem, (item) => listedName(item, noteFiles));
  const visible = useMemo(() => visibleReferences(items, filters), [items, filters]);
  const suggestions = searchSuggestions(filters.search, visible, noteFiles);

  // A dirty draft is saved onto its own item before another is loaded.
  const select = (item: ReferenceItem | null) => {
    draft.load(item);
    setSelectedId(item?.id ?? null);
  };

  const add = () => {
    const item = newReferenceItem(randomId(), todayIso());
    saveReferenceItem(item);
    select(item);
    setFilters((f) => ({ ...f, category: "all", tag: null }));
  };

  const archive = () => {
    const current = state.item;
    if (!current) return;
    draft.flush();
    archiveReferenceItem(current.id);
    select(items.find((item) => !sameReference(item, current)) ?? null);
  };

  return (
    <div className="reference-view velmora-view" data-testid="reference-view">
      <header className="reference-header">
        <div className="reference-heading">
          <h2 className="view-title">Reference</h2>
          <span className="view-count" data-testid="reference-count">{referenceCountLine(visible.length, items.length)}</span>
        </div>
        <div className="reference-actions">
          <ReferenceSearch
            value={filters.search}
            onChange={(search) => setFilters((f) => ({ ...f, search }))}
            suggestions={suggestions}
            onPick={(s) => {
              select(s.item);
              setFilters((f) => ({ ...f, search: "" }));
            }}
          />
          <button type="button" className="reference-add" onClick={add}>
            + Add
          </button>
        </div>
      </header>
      <ReferenceFilterBar
        items={items}
        filters={filters}
        onCategory={(category) => setFilters((f) => ({ ...f, category }))}
        onTag={(tag) => setFilters((f) => ({ ...f, tag }))}
      />
      <div className="reference-body">
        <ReferenceList
          items={visible}
          selectedId={selected ? selected.id : null}
          onSelect={select}
          scrollTop={place?.get<number>("listTop") ?? 0}
          onScrolled={(top) => place?.set("listTop", top)}
        />
        <ReferenceEditor draft={draft} state={state} onArchive={archive} />
      </div>
    </div>
  );
}

export default ReferenceView;
