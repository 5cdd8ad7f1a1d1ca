// What every view calls a note, for components: `noteLabel` with the open vault's note files.

import { useCallback } from "react";
import { noteLabel, type NoteKind } from "../vault/formats/noteKinds";
import { useVault } from "../vault/store/VaultProvider";

/** A note's name, or the name of its file without ".md" when it has none. */
export function useNoteLabel(): (kind: NoteKind, item: { id: string }) => string {
  const { noteFiles } = useVault();
  return useCallback((kind: NoteKind, item: { id: string }) => noteLabel(kind, item, noteFiles), [noteFiles]);
}
