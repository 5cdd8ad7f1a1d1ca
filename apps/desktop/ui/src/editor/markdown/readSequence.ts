// A text read as a sequence of blocks (a note, or a container's inside read like a little note): each block's node
// and the exact text it came from, with what stands before, between and after them.

import type { Editor } from "@tiptap/core";
import type { ReadNote } from "./blockSegments";
import { readBlocks } from "./readBlocks";
import type { ReadSequence } from "./sourceRecord";

/** The blocks of `text` with the exact text of each and around them; `env` as for `readBlocks`. */
export function readSequence(editor: Editor, text: string, env?: Record<string, unknown>): { note: ReadNote; sequence: ReadSequence } {
  const { note, blocks } = readBlocks(editor, text, env);
  const segments = blocks.map((b) => b.segment);
  return {
    note,
    sequence: {
      blocks: blocks.map((b) => ({ node: b.node, source: text.slice(b.segment.from, b.segment.to) })),
      lead: text.slice(0, segments[0]?.from ?? text.length),
      separators: segments.slice(1).map((segment, i) => text.slice(segments[i].to, segment.from)),
      trail: segments.length > 0 ? text.slice(segments[segments.length - 1].to) : "",
    },
  };
}
