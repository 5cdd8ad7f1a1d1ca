// Writes a changed block so that only the part the user changed is new text. The block's original node written by
// the field (`written`) differs from its source only in form (escapes, markers, line breaks); an alignment of the two
// says where each position of `written` lies in the source. The change between `written` and the changed block's own
// writing is then laid into the source at those positions.

import { diffChars } from "diff";

/** Beyond this many differing characters between a block and its writing, the block is written anew instead. */
const MAX_ALIGNMENT_EDITS = 4000;

/** A run of text that is the same in both: [offset in the written form, offset in the source, length]. */
type Run = [number, number, number];

/** Runs of text that are the same in the written form and in the source, in order. */
export interface Alignment {
  runs: Run[];
  writtenLength: number;
  sourceLength: number;
}

/** The lengths of what differs between the end of `before` (or the start) and `after` (or the ends). */
function gapBetween(before: Run | undefined, after: Run | undefined, ends: [number, number]): [number, number] {
  const [w0, s0] = before ? [before[0] + before[2], before[1] + before[2]] : [0, 0];
  const [w1, s1] = after ? [after[0], after[1]] : ends;
  return [w1 - w0, s1 - s0];
}

/**
 * Drops runs of sameness that are short against the differences on both sides (a "." of a link address matched with a
 * full stop of the text), which would pull the two sides out of step, then lets each remaining difference give back
 * the text its two sides share at its start and end.
 */
function cleanUp(runs: Run[], ends: [number, number], written: string, source: string): Run[] {
  let solid = runs;
  for (let changed = true; changed; ) {
    changed = false;
    solid = solid.filter((run, i, all) => {
      const before = gapBetween(all[i - 1], run, ends);
      const after = gapBetween(run, all[i + 1], ends);
      const spurious = 2 * run[2] <= Math.max(...before) && 2 * run[2] <= Math.max(...after);
      if (spurious) changed = true;
      return !spurious;
    });
    // One pass drops every spurious run at once; the filter sees the list as it was, so repeat until none is left.
  }
  const result: Run[] = [];
  const push = (run: Run) => {
    const last = result[result.length - 1];
    if (run[2] === 0) return;
    if (last && last[0] + last[2] === run[0] && last[1] + last[2] === run[1]) last[2] += run[2];
    else result.push([...run]);
  };
  for (let i = 0; i <= solid.length; i++) {
    const before = solid[i - 1];
    const [w0, s0] = before ? [before[0] + before[2], before[1] + before[2]] : [0, 0];
    const [w1, s1] = solid[i] ? [solid[i][0], solid[i][1]] : ends;
    let head = 0;
    while (w0 + head < w1 && s0 + head < s1 && written[w0 + head] === source[s0 + head]) head++;
    let tail = 0;
    while (w1 - tail > w0 + head && s1 - tail > s0 + head && written[w1 - tail - 1] === source[s1 - tail - 1]) tail++;
    push([w0, s0, head]);
    push([w1 - tail, s1 - tail, tail]);
    if (solid[i]) push(solid[i]);
  }
  return result;
}

export function alignToSource(written: string, source: string): Alignment | null {
  const changes = diffChars(written, source, { maxEditLength: MAX_ALIGNMENT_EDITS });
  if (!changes) return null;
  const runs: Run[] = [];
  let inWritten = 0;
  let inSource = 0;
  for (const change of changes) {
    const length = change.value.length;
    if (change.added) inSource += length;
    else if (change.removed) inWritten += length;
    else {
      runs.push([inWritten, inSource, length]);
      inWritten += length;
      inSource += length;
    }
  }
  return { runs: cleanUp(runs, [written.length, source.length], written, source), writtenLength: written.length, sourceLength: source.length };
}

/**
 * The source offset of a boundary in the written form; where the boundary falls inside a difference, it moves to the
 * nearest run before (`toward` -1) or after (+1) and the second value says where it went. The last matching run
 * wins, so text that only the source has (an escape, a line break's indentation) stays on the unchanged side.
 */
function mapBoundary(alignment: Alignment, at: number, toward: -1 | 1): [number, number] {
  let found: [number, number] | null = null;
  // The two starts and the two ends always correspond.
  const anchors: Run[] = [[0, 0, 0], ...alignment.runs, [alignment.writtenLength, alignment.sourceLength, 0]];
  for (const [written, source, length] of anchors) {
    if (written <= at && at <= written + length) found = [source + (at - written), at];
  }
  if (found) return found;
  if (toward < 0) {
    let best: [number, number] = [0, 0];
    for (const [written, source, length] of anchors) if (written + length <= at) best = [source + length, written + length];
    return best;
  }
  for (const [written, source] of anchors) if (written >= at) return [source, written];
  return [alignment.sourceLength, alignment.writtenLength];
}

/** Two spaces or tabs in a row, or white space that starts a line. */
const LOOSE_SPACE = /[ \t]{2}|(?:\r\n?|\n)[ \t]/g;

/** How far to look for another place of the same change. */
const MAX_SLIDE = 64;

/**
 * `source` with the change from `written` to `changed` laid into it.
 *
 * Where the text just before the change is also its end (a word typed before the space that stands for a line
 * break: "Title" + " and" + " Body"), the change may be laid in further back to the same effect. When `caret` (an
 * offset in `changed`) is given, the place chosen is the one whose change ends at it: the user typed up to the caret,
 * so text typed at the end of a line stays on that line and text typed at the start of the next stays there.
 * Otherwise it is the first place that leaves no run of white space around it in the source.
 */
export function spliceChange(source: string, alignment: Alignment, written: string, changed: string, caret?: number): string {
  let prefix = 0;
  const shorter = Math.min(written.length, changed.length);
  while (prefix < shorter && written.charCodeAt(prefix) === changed.charCodeAt(prefix)) prefix++;
  let suffix = 0;
  while (suffix < shorter - prefix && written.charCodeAt(written.length - 1 - suffix) === changed.charCodeAt(changed.length - 1 - suffix)) suffix++;

  let best = "";
  let bestLoose = Infinity;
  for (let slide = 0; slide <= Math.min(prefix, MAX_SLIDE); slide++) {
    const s = suffix + slide;
    if (slide > 0 && written.charCodeAt(written.length - s) !== changed.charCodeAt(changed.length - s)) break;
    const [sourceStart, writtenStart] = mapBoundary(alignment, prefix - slide, -1);
    const [sourceEnd, writtenEnd] = mapBoundary(alignment, written.length - s, 1);
    const inserted = changed.slice(writtenStart, changed.length - (written.length - writtenEnd));
    const spliced = source.slice(0, sourceStart) + inserted + source.slice(Math.max(sourceStart, sourceEnd));
    const end = changed.length - s;
    if (end === caret) return spliced;
    const around = spliced.slice(Math.max(0, sourceStart - 1), sourceStart + inserted.length + 1);
    const loose = around.match(LOOSE_SPACE)?.length ?? 0;
    if (loose < bestLoose) [best, bestLoose] = [spliced, loose];
    // Sliding further moves the change's end away from a caret after it.
    if (loose === 0 && (caret === undefined || caret > end)) break;
  }
  return best;
}
