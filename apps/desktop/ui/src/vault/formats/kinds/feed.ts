// Captures of the feed: the body is the text and, after an empty line and "→ ", the reaction.

import type { VaultFiles } from "../../io/vaultIO";
import type { NoteFiles } from "../noteFiles";
import { noteFileText, type NoteFormat } from "../noteFileText";
import { noteWithId } from "../fields";
import type { FeedItem } from "../types";
import { deleteNote, writeNote } from "./noteFolder";
import { clock } from "../../../clock/clock";

const REACTION_DIVIDER = "\n\n→ ";
const HOUR_MS = 3_600_000;

/** Whole hours from the ISO time `created` to `now` (fraction dropped); null when it is not a time. */
export function hoursSince(created: string, now = clock.now()): number | null {
  const at = Date.parse(created);
  return Number.isNaN(at) ? null : Math.floor((now - at) / HOUR_MS);
}

/** The text and the reaction of a feed body, split at the first divider. */
export function splitFeedBody(body: string): { text: string; reaction: string } {
  const at = body.indexOf(REACTION_DIVIDER);
  if (at < 0) return { text: body.replace(/\s+$/, ""), reaction: "" };
  return {
    text: body.slice(0, at).replace(/\s+$/, ""),
    reaction: body.slice(at + REACTION_DIVIDER.length).replace(/\s+$/, ""),
  };
}

/** The feed body of a text and a reaction (no divider when the reaction is empty). */
export function joinFeedBody(text: string, reaction: string | undefined): string {
  return reaction ? `${text}${REACTION_DIVIDER}${reaction}` : text;
}

export function parseFeed(text: string, now = clock.now()): FeedItem {
  const { data, body, id } = noteWithId(text);
  const created = data.created === undefined || data.created === null ? undefined : String(data.created);
  const fileAge = typeof data.age === "number" ? data.age : 0;
  const item: FeedItem = {
    id,
    ...splitFeedBody(body),
    flagged: data.flagged === true,
    age: created === undefined ? fileAge : (hoursSince(created, now) ?? fileAge),
  };
  if (created !== undefined) item.created = created;
  if (data.captureType !== undefined && data.captureType !== null) item.captureType = String(data.captureType);
  return item;
}

/**
 * A capture's keys: `id`, `flagged`, `created`, `captureType` (when it has one). `age` is never written; a file's
 * other keys (an `age` the floating window wrote among them) stay as they are.
 */
const FEED_FORMAT: NoteFormat<FeedItem> = {
  frontmatter: (item) => ({ id: item.id, flagged: item.flagged, created: item.created, captureType: item.captureType }),
  body: (item) => joinFeedBody(item.text ?? "", item.reaction),
};

export const formatFeed = (item: FeedItem): string => noteFileText(item, FEED_FORMAT);

export const writeFeed = (io: VaultFiles, files: NoteFiles, item: FeedItem) =>
  writeNote(io, files, "feed", item.id, formatFeed(item));

export const deleteFeed = (io: VaultFiles, files: NoteFiles, id: string) => deleteNote(io, files, "feed", id);
