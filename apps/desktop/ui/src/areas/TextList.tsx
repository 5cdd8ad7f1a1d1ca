// A list of short texts of an area (standards, observations, open questions): rows with a mark and a remove
// button, and a field whose Enter or "+" appends the trimmed text.

import { useTextToAdd } from "../widgets/useTextToAdd";
import { asText } from "../vault/formats/fields";

export interface TextListProps {
  title: string;
  hint?: string;
  mark: string;
  empty: string;
  placeholder: string;
  items: readonly string[];
  onChange: (items: string[]) => void;
}

export function TextList({ title, hint, mark, empty, placeholder, items, onChange }: TextListProps) {
  const { field, add } = useTextToAdd((text) => onChange([...items, text]));
  return (
    <section className="pj-card" data-testid={`list-${title}`}>
      <div className="pj-section-title">{title}</div>
      {hint && <div className="pj-hint">{hint}</div>}
      {items.length === 0 && <div className="pj-empty">{empty}</div>}
      {items.map((item, i) => (
        <div key={i} className="ar-list-row">
          <span className="ar-mark">{mark}</span>
          <span className="ar-list-text">{asText(item)}</span>
          <button type="button" className="pj-icon-btn" aria-label={`Remove ${asText(item)}`} onClick={() => onChange(items.filter((_, j) => j !== i))}>
            ×
          </button>
        </div>
      ))}
      <div className="pj-add">
        <input className="pj-input" placeholder={placeholder} {...field} />
        <button type="button" className="pj-btn pj-add-btn" aria-label={placeholder.replace(/…$/, "")} onClick={add}>
          +
        </button>
      </div>
    </section>
  );
}
