// Active maps of content and the themes currently being learned.

import { randomId } from "../vault/io/ids";
import { useVault } from "../vault/store/VaultProvider";
import { clock } from "../clock/clock";
import { CommandCard, CommandCardTitle } from "./CommandCard";
import { ListInput, RemoveButton } from "./ListInput";
import { newLearningTheme } from "./lists";

export function KnowledgeThinking() {
  const { vault, navigate, updateLearningThemes } = useVault();
  const mocs = vault.mocs.filter((m) => m.status === "active");
  const themes = vault.learningThemes;
  return (
    <CommandCard className="cc-knowledge">
      <CommandCardTitle>Knowledge &amp; Thinking</CommandCardTitle>
      <h3 className="cc-subheading">Maps of Content</h3>
      {mocs.length === 0 && <p className="cc-empty">No active MOCs yet.</p>}
      {mocs.map((moc) => (
        <button type="button" key={moc.id} className="cc-row-button" onClick={() => navigate("mocs")}>
          <span className="cc-row-text">{moc.theme}</span>
          <span className="cc-row-meta">{(moc.contributingNotes ?? []).length} notes</span>
        </button>
      ))}
      <h3 className="cc-subheading">Currently Learning</h3>
      {themes.length === 0 && <p className="cc-empty">No active learning themes.</p>}
      <ul className="cc-list" data-testid="learning-themes">
        {themes.map((theme) => (
          <li key={theme.id} className="cc-list-row">
            <span className="cc-row-text">{String(theme.topic ?? "")}</span>
            <RemoveButton label={`Remove ${theme.topic}`} onClick={() => updateLearningThemes(themes.filter((t) => t.id !== theme.id))} />
          </li>
        ))}
      </ul>
      <ListInput
        placeholder="Add learning theme…"
        addLabel="Add learning theme"
        onAdd={(topic) => updateLearningThemes([...themes, newLearningTheme(randomId(), topic, clock.now())])}
      />
    </CommandCard>
  );
}
