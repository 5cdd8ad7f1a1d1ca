// "Connection Notes": every connection; a new one opens blank in the connection editor.

import { useCallback } from "react";
import { newConnectionDraft } from "../notes/drafts";
import { NoteListView } from "../notes/NoteListView";
import type { ListedNote } from "../notes/noteList";
import type { ActiveNote } from "../vault/store/storeTypes";
import { useVault } from "../vault/store/VaultProvider";
import { useNoteLabel } from "../notes/useNoteLabel";
import type { ShellViewProps } from "../navigation/shellViewProps";

export function ConnectionListView({ place }: Partial<Pick<ShellViewProps, "place">>) {
  const { vault, navigate } = useVault();
  const onOpen = useCallback((item: ListedNote) => navigate("connection-editor", item as ActiveNote), [navigate]);
  const onNew = useCallback(() => navigate("connection-editor", newConnectionDraft() as unknown as ActiveNote), [navigate]);
  const label = useNoteLabel();
  const labelOf = useCallback((item: ListedNote) => label("connection", item), [label]);
  return (
    <NoteListView
      title="Connection Notes"
      items={vault.connections}
      accentColor="var(--accent-project)"
      onOpen={onOpen}
      onNew={onNew}
      newLabel="+ New Connection"
      labelOf={labelOf}
      place={place}
    />
  );
}

export default ConnectionListView;
