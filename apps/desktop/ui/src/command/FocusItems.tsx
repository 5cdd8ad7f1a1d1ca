// Up to three focus items of the day, each ticked off on its own.

import { useVault } from "../vault/store/VaultProvider";
import { ListInput, RemoveButton } from "./ListInput";

export const FOCUS_LIMIT = 3;

export function FocusItems() {
  const { vault, updateTop3, updateTop3Completed } = useVault();
  const items = vault.today.top3 ?? [];
  const flags = items.map((_, i) => vault.today.top3Completed?.[i] === true);

  return (
    <div className="cc-focus" data-testid="focus-items">
      {items.map((text, i) => (
        <div key={i} className={`cc-focus-item${flags[i] ? " cc-focus-item--done" : ""}`}>
          <button
            type="button"
            className="cc-check"
            title={flags[i] ? "Mark pending" : "Mark achieved"}
            aria-label={flags[i] ? "Mark pending" : "Mark achieved"}
            aria-pressed={flags[i]}
            onClick={() => updateTop3Completed(flags.map((f, j) => (j === i ? !f : f)))}
          >
            {flags[i] ? "✓" : ""}
          </button>
          <span className="cc-focus-text">{text}</span>
          <RemoveButton
            label={`Remove ${text}`}
            onClick={() => updateTop3(items.filter((_, j) => j !== i), flags.filter((_, j) => j !== i))}
          />
        </div>
      ))}
      {items.length < FOCUS_LIMIT && (
        <ListInput
          placeholder={`Focus area ${items.length + 1}…`}
          addLabel="Add focus area"
          onAdd={(text) => {
            if (items.length < FOCUS_LIMIT) updateTop3([...items, text], [...flags, false]);
          }}
        />
      )}
    </div>
  );
}
