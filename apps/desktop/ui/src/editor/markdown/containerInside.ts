// A container holds blocks behind a prefix on each of its lines: a list item's marker and indentation, a quote's
// ">". Its inside is read like a little note once the prefixes are off, and a changed container writes its inside
// like a little note and puts the prefixes back, line by line: a line that was there keeps its own prefix, a line
// that replaced one takes that one's, a new line the container's usual prefix.

import type { Editor } from "@tiptap/core";
import type { Node as PmNode } from "@tiptap/pm/model";
import { diffArrays } from "diff";
import { childrenOf } from "./blockKinds";
import { columnAfter, splitLines } from "./lines";
import { readSequence } from "./readSequence";
import type { ContainerSource, ReadSequence } from "./sourceRecord";
import type { NewSeparator, SequenceWriter, WriteContext } from "./writeContext";

/**
 * The container's inside read as blocks (once), or null when they are not the blocks the field holds in it (`node`,
 * the container as read): the container is then written with its block as a whole.
 */
export function readInside(editor: Editor, env: Record<string, unknown>, container: ContainerSource, node: PmNode): ReadSequence | null {
  if (container.inside !== undefined) return container.inside;
  const { sequence } = readSequence(editor, container.insideText, { ...env });
  const same = sequence.blocks.length === node.childCount && sequence.blocks.every((block, i) => block.node.eq(node.child(i)));
  container.inside = same ? sequence : null;
  return container.inside;
}

/**
 * The inside of the container read as `read`, now `node`, written against the inside read (by `write`, the writing
 * of a sequence of blocks); null when its inside as read is not known.
 */
export function writeInside(context: WriteContext, container: ContainerSource, read: PmNode, node: PmNode, fresh: NewSeparator, write: SequenceWriter): string | null {
  const inside = readInside(context.editor, context.env, container, read);
  return inside && write(context, inside, childrenOf(node), fresh);
}

export interface NewPrefixes {
  /** The prefix of the first line, whatever stood there (a list item's marker). */
  first?: string;
  /** The prefix of a new line that holds text. */
  usual: string;
  /** The prefix of a new empty line. */
  blank: string;
  /**
   * A new line with text takes the indentation of the line above it when that line is indented at least as far as
   * `usual` (a list item whose nested lines are indented by tabs while its own continuation lines use spaces).
   */
  indentLikeAbove?: boolean;
}

const isIndentation = (prefix: string) => /^[ \t]+$/.test(prefix);

/** The indentation of the line above for a new line (never a first line's marker), when `fresh` takes it. */
function indentationAbove(prefixes: readonly string[], fresh: NewPrefixes): string | undefined {
  const above = prefixes.length > 1 ? prefixes[prefixes.length - 1] : undefined;
  if (!fresh.indentLikeAbove || above === undefined || !isIndentation(above)) return undefined;
  return columnAfter(above) >= columnAfter(fresh.usual) ? above : undefined;
}

/** `inside`, the block's inside as written now, with the prefixes put back on its lines. */
export function withPrefixes(read: ContainerSource, inside: string, fresh: NewPrefixes): string {
  const old = splitLines(read.insideText);
  const now = splitLines(inside);
  const prefixes: string[] = [];
  let oldIndex = 0;
  // The lines a run of new lines replaced: a text line takes the prefix of the text line it replaced (a lazy line's
  // none too), never an empty line's.
  let replaced: string[] = [];
  for (const change of diffArrays(
    old.map((line) => line.text),
    now.map((line) => line.text),
  )) {
    if (change.removed) {
      replaced = read.prefixes.slice(oldIndex, oldIndex + change.count!).filter((_, i) => old[oldIndex + i].text !== "");
      oldIndex += change.count!;
      continue;
    }
    for (const line of change.value) {
      if (!change.added) {
        // A first line's own prefix (a marker) belongs to the first line only.
        prefixes.push(oldIndex === 0 && prefixes.length > 0 && fresh.first !== undefined ? fresh.usual : read.prefixes[oldIndex]);
        oldIndex++;
      } else if (line === "") {
        prefixes.push(fresh.blank);
      } else {
        prefixes.push(replaced.shift() ?? indentationAbove(prefixes, fresh) ?? fresh.usual);
      }
    }
    if (!change.added) replaced = [];
  }
  if (fresh.first !== undefined) prefixes[0] = fresh.first;
  return now.map((line, i) => prefixes[i] + line.text + line.end).join("");
}
