// The reader of each note folder's files, by the kind of note the folder holds: one table for the page's loads and
// for the workers that parse a large folder off the page's thread.

import type { NoteFolderKind } from "./noteFiles";
import { parseInsight } from "./kinds/insight";
import { parseConnection } from "./kinds/connection";
import { parseIdea } from "./kinds/idea";
import { parseBigIdea } from "./kinds/bigIdea";
import { parseReference } from "./kinds/reference";
import { parseProject } from "./kinds/project";
import { parseArea } from "./kinds/area";
import { parseMoc } from "./kinds/moc";
import { parseFeed } from "./kinds/feed";
import { parseSpark } from "./kinds/spark";
import { parseArchive } from "./kinds/archive";

/** Each kind's reader; `now` is the time a capture's age is counted to. */
export const NOTE_READERS = {
  insight: (text: string) => parseInsight(text),
  connection: (text: string) => parseConnection(text),
  idea: (text: string) => parseIdea(text),
  bigIdea: (text: string) => parseBigIdea(text),
  reference: (text: string) => parseReference(text),
  project: (text: string) => parseProject(text),
  area: (text: string) => parseArea(text),
  moc: (text: string) => parseMoc(text),
  feed: (text: string, now: number) => parseFeed(text, now),
  spark: (text: string) => parseSpark(text),
  archive: (text: string) => parseArchive(text),
} satisfies Record<NoteFolderKind, (text: string, now: number) => object | null>;

/** The reader of `kind`'s files at `now`. */
export function noteReader<K extends NoteFolderKind>(kind: K, now: number): (text: string) => ReturnType<(typeof NOTE_READERS)[K]> {
  const read = NOTE_READERS[kind] as (text: string, now: number) => ReturnType<(typeof NOTE_READERS)[K]>;
  return (text) => read(text, now);
}
