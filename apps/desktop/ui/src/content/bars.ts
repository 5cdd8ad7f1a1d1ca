// Progress bars of the content engine: how much of a target a count reaches.

/** The share of `target` that `count` reaches, in whole per cent, capped at 100. */
export function cappedPercent(count: number, target: number): number {
  if (!(target > 0)) return 100;
  return Math.min(100, Math.round((count / target) * 100));
}
