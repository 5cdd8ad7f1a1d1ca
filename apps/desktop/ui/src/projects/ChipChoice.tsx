// A row of choices drawn as chips; the chosen one is outlined and tinted in its own colour.

import type { CSSProperties } from "react";

export interface Chip {
  key: string;
  label: string;
  color: string;
}

export function ChipChoice({ chips, chosen, onChoose }: { chips: readonly Chip[]; chosen: string; onChoose: (key: string) => void }) {
  return (
    <>
      {chips.map((chip) => (
        <button
          key={chip.key}
          type="button"
          className={`pj-chip${chosen === chip.key ? " pj-chip--on" : ""}`}
          style={{ "--chip": chip.color } as CSSProperties}
          aria-pressed={chosen === chip.key}
          onClick={() => onChoose(chip.key)}
        >
          {chip.label}
        </button>
      ))}
    </>
  );
}
