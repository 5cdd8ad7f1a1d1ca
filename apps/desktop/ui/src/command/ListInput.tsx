import type { ReactNode } from "react";
import { useTextToAdd } from "../widgets/useTextToAdd";

/** A text input with a "+" button; Enter or "+" hands over the trimmed text when it is not blank and empties it. */
export function ListInput({ placeholder, addLabel, onAdd }: { placeholder: string; addLabel: string; onAdd: (text: string) => void }) {
  const { field, add } = useTextToAdd(onAdd);
  return (
    <div className="cc-list-input">
      <input {...field} placeholder={placeholder} aria-label={placeholder} />
      <button type="button" className="cc-icon-button" aria-label={addLabel} title={addLabel} onClick={add}>
        +
      </button>
    </div>
  );
}

/** A "×" button that removes one entry of a list. */
export function RemoveButton({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <button
      type="button"
      className="cc-remove"
      aria-label={label}
      title={label}
      onClick={(e) => {
        e.stopPropagation();
        onClick();
      }}
    >
      ×
    </button>
  );
}

export interface RemovableListProps<T> {
  items: readonly T[];
  testId: string;
  text: (item: T) => string;
  /** Shown before each entry's text. */
  prefix?: ReactNode;
  /** Shown after an entry's text, when it gives anything. */
  badge?: (item: T) => ReactNode;
  /** Called with the entry's index. */
  onRemove: (index: number) => void;
}

/** A short list whose entries each carry a "×" that removes them. */
export function RemovableList<T>({ items, testId, text, prefix, badge, onRemove }: RemovableListProps<T>) {
  return (
    <ul className="cc-list" data-testid={testId}>
      {items.map((item, i) => (
        <li key={i} className="cc-list-row">
          {prefix}
          <span className="cc-row-text">{text(item)}</span>
          {badge?.(item)}
          <RemoveButton label={`Remove ${text(item)}`} onClick={() => onRemove(i)} />
        </li>
      ))}
    </ul>
  );
}
