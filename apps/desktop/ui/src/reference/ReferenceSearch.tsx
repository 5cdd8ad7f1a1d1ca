// The library's search field with its drop-down of the first matches; Escape empties it.

import type { SearchSuggestion } from "./referenceItems";

interface ReferenceSearchProps {
  value: string;
  onChange: (value: string) => void;
  suggestions: readonly SearchSuggestion[];
  onPick: (suggestion: SearchSuggestion) => void;
}

export function ReferenceSearch({ value, onChange, suggestions, onPick }: ReferenceSearchProps) {
  return (
    <div className="reference-search">
      <input
        className="reference-search-input"
        placeholder="Search…"
        value={value}
        onChange={(e) => onChange(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Escape") onChange("");
        }}
      />
      {suggestions.length > 0 && (
        <div className="reference-search-dropdown velmora-fade" role="listbox">
          {suggestions.map((s, i) => (
            <div
              key={i}
              role="option"
              aria-selected={false}
              className="reference-search-option"
              // A press, not a click: the input keeps its focus.
              onMouseDown={(e) => {
                e.preventDefault();
                onPick(s);
              }}
            >
              <div className="reference-search-title">{s.title}</div>
              {s.preview !== "" && <div className="reference-search-preview">{s.preview}</div>}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
