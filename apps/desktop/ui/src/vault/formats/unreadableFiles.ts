// Note files the load left out, as the user is told of them: the folder, the file and why.

import { boundedText } from "../../bridge/boundedText";
import { baseName } from "../io/paths";

export interface UnreadableFile {
  /** The note folder, relative to the vault ("insights"). */
  folder: string;
  /** The file's name ("My note.md"). */
  file: string;
  path: string;
  reason: string;
  /** Changes whenever the file's text or the reason does, so a file is reported again only once it changed. */
  version: string;
}

/** FNV-1a over the UTF-16 code units: enough to tell two versions of one file apart, not a checksum. */
function textHash(text: string): string {
  let hash = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 0x01000193);
  }
  return (hash >>> 0).toString(16).padStart(8, "0");
}

/** What tells one text of a file from another; `text` is what was read of the file (null when nothing was). */
export function contentVersion(text: string | null): string {
  return text === null ? "unread" : `${text.length}:${textHash(text)}`;
}

/** The entry of a file of `folder` left out for `reason`; `content` is the `contentVersion` of what was read of it. */
export function unreadableEntry(folder: string, path: string, reason: string, content: string): UnreadableFile {
  return { folder, file: baseName(path), path, reason, version: `${content}:${reason}` };
}

/** The entry of a file of `folder` left out for `reason`; `text` is what was read of it (null when nothing was). */
export function unreadableFile(folder: string, path: string, reason: string, text: string | null): UnreadableFile {
  return unreadableEntry(folder, path, reason, contentVersion(text));
}

/**
 * Why a file whose bytes are not UTF-8 (`where` says where they stop being so) is left out. Read as a note, every
 * such byte would become U+FFFD and its first save would write those over what the file holds; it is never read as
 * a note, so never written.
 */
export function notUtf8Reason(where: string): string {
  return `Not UTF-8 text (${where}): left as it is; save it as UTF-8 in another editor to open it here`;
}

/** The text of a failure as the list shows it: an error's message, else the value as text. */
export function failureReason(error: unknown): string {
  const message = error instanceof Error ? error.message : String(error);
  return boundedText(message.trim()) || "Unknown error";
}

/** Whether two lists name the same files in the same versions (a reload that changed nothing redraws nothing). */
export function sameUnreadable(a: readonly UnreadableFile[], b: readonly UnreadableFile[]): boolean {
  return a.length === b.length && a.every((f, i) => f.path === b[i].path && f.version === b[i].version);
}
