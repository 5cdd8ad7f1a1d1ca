// The field under a list where the user types one more entry: Enter, or the add button beside the field, hands over
// the trimmed text when it is not blank and empties the field.

import { type ChangeEvent, type KeyboardEvent, useState } from "react";

export interface TextToAdd {
  /** Spread on the input: its value, typing and Enter. */
  field: {
    value: string;
    onChange: (event: ChangeEvent<HTMLInputElement>) => void;
    onKeyDown: (event: KeyboardEvent<HTMLInputElement>) => void;
  };
  /** What Enter does, for an add button. */
  add: () => void;
}

export function useTextToAdd(onAdd: (text: string) => void): TextToAdd {
  const [text, setText] = useState("");
  const add = () => {
    const trimmed = text.trim();
    if (!trimmed) return;
    onAdd(trimmed);
    setText("");
  };
  return {
    field: {
      value: text,
      onChange: (event) => setText(event.target.value),
      onKeyDown: (event) => {
        if (event.key !== "Enter") return;
        event.preventDefault();
        add();
      },
    },
    add,
  };
}
