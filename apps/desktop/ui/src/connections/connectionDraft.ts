// What the connection editor holds on screen, and when it can be written: a saved connection with at least two
// sources and a bridge that is not blank.

import type { Connection } from "../vault/formats/types";
import { parseConnectionBody, serializeConnectionBody } from "./connectionBody";
import { storedTags, topicTagsOf } from "./topicTags";

export const MIN_SOURCES = 2;
export const UNTITLED_CONNECTION = "Untitled Connection";

export interface ConnectionDraft {
  title: string;
  sources: string[];
  bridge: string;
  connection: string;
  possibleUse: string;
  topics: string[];
}

export function draftOf(note: Connection): ConnectionDraft {
  const body = parseConnectionBody(note.body ?? "");
  return {
    title: note.title ?? "",
    sources: Array.isArray(note.sources) ? [...note.sources] : [],
    bridge: note.bridge ?? "",
    connection: body.connection,
    possibleUse: body.possibleUse,
    topics: topicTagsOf(note.tags),
  };
}

/** Enough to be written: two sources and a bridge. */
export function isComplete(draft: Pick<ConnectionDraft, "sources" | "bridge">): boolean {
  return draft.sources.length >= MIN_SOURCES && draft.bridge.trim() !== "";
}

/**
 * The connection as written from the draft: the stored note with the draft laid over it, so that a note read from
 * a file is saved as that file with only what changed.
 */
export function writtenConnection(note: Connection, draft: ConnectionDraft, today: string, created = note.created): Connection {
  return {
    ...note,
    id: note.id,
    title: draft.title.trim() || UNTITLED_CONNECTION,
    sources: [...draft.sources],
    bridge: draft.bridge,
    created,
    updated: today,
    type: "connection",
    tags: storedTags(draft.topics),
    body: serializeConnectionBody({ connection: draft.connection, possibleUse: draft.possibleUse }),
    isNew: false,
  };
}
