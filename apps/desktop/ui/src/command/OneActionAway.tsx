// Raw insights that one connection would move on.

import type { ActiveNote } from "../vault/store/storeTypes";
import { useVault } from "../vault/store/VaultProvider";
import { useNoteLabel } from "../notes/useNoteLabel";
import { CommandCard, CommandCardTitle } from "./CommandCard";
import { oneActionAway } from "./lists";

export function OneActionAway() {
  const { vault, navigate } = useVault();
  const label = useNoteLabel();
  const insights = oneActionAway(vault.insights);
  if (insights.length === 0) return null;
  return (
    <CommandCard className="cc-one-action">
      <CommandCardTitle>One Action Away</CommandCardTitle>
      {insights.map((insight) => (
        <div key={insight.id} className="cc-one-action-row">
          <span className="cc-row-text">{label("insight", insight)}</span>
          <span className="cc-row-meta">Add a connection to advance</span>
          <button type="button" className="cc-small-button" onClick={() => navigate("editor", insight as unknown as ActiveNote)}>
            Open →
          </button>
        </div>
      ))}
    </CommandCard>
  );
}
