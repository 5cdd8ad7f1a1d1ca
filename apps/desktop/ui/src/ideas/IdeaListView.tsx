// "Ideas": ideas, then big ideas, grouped by pipeline stage; the editor always receives the stored note.

import { useCallback, useMemo } from "react";
import { newBigIdeaDraft, newIdeaDraft } from "../notes/drafts";
import { NoteListView } from "../notes/NoteListView";
import type { ListedNote } from "../notes/noteList";
import type { ActiveNote } from "../vault/store/storeTypes";
import { useVault } from "../vault/store/VaultProvider";
import { useNoteLabel } from "../notes/useNoteLabel";
import type { ShellViewProps } from "../navigation/shellViewProps";
import { ideaListItems } from "./ideaList";

export function IdeaListView({ place }: Partial<Pick<ShellViewProps, "place">>) {
  const { vault, navigate } = useVault();
  const items = useMemo(() => ideaListItems(vault.ideas, vault.bigIdeas), [vault.ideas, vault.bigIdeas]);
  const onOpen = useCallback(
    (item: ListedNote) => {
      const stored = item.type === "bigIdea" ? vault.bigIdeas.find((b) => b.id === item.id) : vault.ideas.find((i) => i.id === item.id);
      if (stored) navigate("idea-editor", stored as unknown as ActiveNote);
    },
    [navigate, vault.ideas, vault.bigIdeas],
  );
  const onNew = useCallback(() => navigate("idea-editor", newIdeaDraft() as unknown as ActiveNote), [navigate]);
  const onNew2 = useCallback(() => navigate("idea-editor", newBigIdeaDraft() as unknown as ActiveNote), [navigate]);
  const label = useNoteLabel();
  const labelOf = useCallback((item: ListedNote) => label(item.type === "bigIdea" ? "bigIdea" : "idea", item), [label]);
  return (
    <NoteListView
      title="Ideas"
      items={items}
      accentColor="var(--accent-content)"
      onOpen={onOpen}
      onNew={onNew}
      newLabel="+ New Idea"
      onNew2={onNew2}
      newLabel2="+ New Big Idea"
      filterKey="pipelineStage"
      labelOf={labelOf}
      place={place}
    />
  );
}

export default IdeaListView;
