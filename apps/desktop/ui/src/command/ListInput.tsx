import { useState } from "react";

/** A text input with a "+" button; Enter or "+" hands over the trimmed text when it is not blank and empties it. */
export function ListInput({ placeholder, addLabel, onAdd }: { placeholder: string; addLabel: string; onAdd: (text: string) => void }) {
  const [text, setText] = useState("");
  const add = () => {
    if (text.trim() === "") return;
    onAdd(text.trim());
    setText("");
  };
  return (
    <div className="cc-list-input">
      <input
        value={text}
        placeholder={placeholder}
        aria-label={placeholder}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            add();
          }
        }}
      />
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
