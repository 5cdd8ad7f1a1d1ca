// The floating window's own sizes and dark palette, whatever the application's theme is.

export const BUBBLE_SIZE = { width: 56, height: 56 } as const;
export const CARD_SIZE = { width: 300, height: 360 } as const;
export const ACCENT = "#E8A268";
export const BG = "#0D0D0D";

/** The capture types in chip order, each labelled with its mark. */
export const TYPES: ReadonlyArray<{ id: string; label: string }> = [
  { id: "idea", label: "✦ Idea" },
  { id: "question", label: "? Question" },
  { id: "quote", label: '" Quote' },
  { id: "task", label: "☐ Task" },
];

/** A press that moves farther than this (in either direction) drags the bubble instead of opening the card. */
export const DRAG_THRESHOLD_PX = 4;
export const CAPTURED_COVER_MS = 1_200;
export const FAILED_COVER_MS = 2_000;
