// The colours of the three health values, wherever a health, an area status or a green-amber-red band is drawn.

export type Health = "green" | "amber" | "red";

export const HEALTH_COLOURS: Readonly<Record<Health, string>> = {
  green: "var(--green)",
  amber: "var(--amber)",
  red: "var(--coral)",
};

/** The colour of a health value: amber and red have their own, anything else is green. */
export function healthColour(value: unknown): string {
  return value === "amber" || value === "red" ? HEALTH_COLOURS[value] : HEALTH_COLOURS.green;
}
