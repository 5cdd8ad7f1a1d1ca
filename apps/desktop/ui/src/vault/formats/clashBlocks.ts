// The block sync's note merge writes where both devices changed the same lines, for the user to settle by hand:
//
//   <<<<<<< local
//   this device's lines
//   =======
//   -the lines both started from, each after a "-"
//   -------
//   the other device's lines
//   >>>>>>> remote
//
// A note holding one is reported as merged with both versions inside until no block remains.

export const CLASH_LOCAL = "<<<<<<< local";
export const CLASH_BASE = "=======";
export const CLASH_REMOTE = "-------";
export const CLASH_END = ">>>>>>> remote";

const MARKERS = [CLASH_LOCAL, CLASH_BASE, CLASH_REMOTE, CLASH_END] as const;

/**
 * Whether the text holds a whole clash block: its four marker lines, each exactly (a "\r" before the line's end
 * aside), in their order. Other lines may stand between them; a block missing a marker is not one.
 */
export function hasClashBlock(text: string): boolean {
  if (!text.includes(CLASH_LOCAL) || !text.includes(CLASH_END)) return false;
  let next = 0;
  for (const raw of text.split("\n")) {
    const line = raw.endsWith("\r") ? raw.slice(0, -1) : raw;
    if (line === CLASH_LOCAL) next = 1;
    else if (next > 0 && line === MARKERS[next]) next++;
    if (next === MARKERS.length) return true;
  }
  return false;
}
