// "Insight Notes": every insight; a new one starts at the three-gate filter.

import { useCallback } from "react";
import { NoteListView } from "../notes/NoteListView";
import type { ListedNote } from "../notes/noteList";
import type { ActiveNote } from "../vault/store/storeTypes";
import { useVault } from "../vault/store/VaultProvider";
import { useNoteLabel } from "../notes/useNoteLabel";
import type { ShellViewProps } from "../navigation/shellViewProps";

export function InsightListView({ place }: Partial<Pick<ShellViewProps, "place">>) {
  const { vault, navigate, setModal } = useVault();
  const onOpen = useCallback((item: ListedNote) => navigate("editor", item as ActiveNote), [navigate]);
  const onNew = useCallback(() => setModal("gate"), [setModal]);
  const label = useNoteLabel();
  const labelOf = useCallback((item: ListedNote) => label("insight", item), [label]);
  return (
    <NoteListView title="Insight Notes" items={vault.insights} accentColor="var(--accent-knowledge)" onOpen={onOpen} onNew={onNew} newLabel="+ New Insight" labelOf={labelOf} place={place} />
  );
}

export default InsightListView;
