// The reference editor's draft for React: one draft per mounted view, following the selected item, saved when the
// view closes.

import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import type { ReferenceItem } from "../vault/formats/types";
import { todayIso } from "../vault/state/dates";
import { type ListedName, ReferenceDraft, type ReferenceDraftState } from "./referenceDraft";

export function useReferenceDraft(
  selected: ReferenceItem | null,
  save: (item: ReferenceItem) => void,
  listedName: ListedName,
): { draft: ReferenceDraft; state: ReferenceDraftState } {
  const saveRef = useRef(save);
  saveRef.current = save;
  const nameRef = useRef(listedName);
  nameRef.current = listedName;
  const [draft] = useState(() => {
    const created = new ReferenceDraft(
      (item) => saveRef.current(item),
      () => todayIso(),
      (item) => nameRef.current(item),
    );
    created.load(selected);
    return created;
  });
  const state = useSyncExternalStore(draft.subscribe, draft.snapshot, draft.snapshot);
  useEffect(() => draft.load(selected), [draft, selected]);
  useEffect(() => () => draft.dispose(), [draft]);
  return { draft, state };
}
