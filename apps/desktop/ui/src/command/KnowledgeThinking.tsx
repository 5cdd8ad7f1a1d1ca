// Active maps of content and the themes currently being learned.

import { randomId } from "../vault/io/ids";
import { useVault } from "../vault/store/VaultProvider";
import { useNoteLabel } from "../notes/useNoteLabel";
import { clock } from "../clock/clock";
import { CommandCard, CommandCardTitle } from "./CommandCard";
import { ListInput, RemovableList } from "./ListInput";
import { newLearningTheme } from "./lists";
import { countText } from "../widgets/countText";

export function KnowledgeThinking() {
  const { vault, navigate, updateLearningThemes } = useVault();
  const label = useNoteLabel();
  const mocs = vault.mocs.filter((m) => m.status === "active");
  const themes = vault.learningThemes;
  return (
    <CommandCard className="cc-knowledge">
      <CommandCardTitle>Knowledge &amp; Thinking</CommandCardTitle>
      <h3 className="cc-subheading">Maps of Content</h3>
      {mocs.length === 0 && <p className="cc-empty">No active MOCs yet.</p>}
      {mocs.map((moc) => (
        <button type="button" key={moc.id} className="cc-row-button" onClick={() => navigate("mocs")}>
          <span className="cc-row-text">{label("moc", moc)}</span>
          <span className="cc-row-meta">{countText((moc.contributingNotes ?? []).length, "note")}</span>
        </button>
      ))}
      <h3 className="cc-subheading">Currently Learning</h3>
      {themes.length === 0 && <p className="cc-empty">No active learning themes.</p>}
      <RemovableList
        items={themes}
        testId="learning-themes"
        text={(theme) => String(theme.topic ?? "")}
        onRemove={(i) => updateLearningThemes(themes.filter((_, j) => j !== i))}
      />
      <ListInput
        placeholder="Add learning theme…"
        addLabel="Add learning theme"
        onAdd={(topic) => updateLearningThemes([...themes, newLearningTheme(randomId(), topic, clock.now())])}
      />
    </CommandCard>
  );
}
