// Maps of content: the body is `purpose`; every key is kept, `questions` only when it is a list, and a map without a
// `status` reads as "active" (as every map is made); a file without an id still loads.

import type { VaultFiles } from "../../io/vaultIO";
import type { NoteFiles } from "../noteFiles";
import type { Moc } from "../types";
import { deleteNote, writeNote } from "./noteFolder";
import { formatSingleBody, parseSingleBody } from "./singleBodyKind";

export function parseMoc(text: string): Moc {
  const moc = parseSingleBody(text, "purpose");
  if ("questions" in moc && !Array.isArray(moc.questions)) delete moc.questions;
  if (moc.status === undefined || moc.status === null || moc.status === "") moc.status = "active";
  return moc as Moc;
}

export const formatMoc = (moc: Moc): string => formatSingleBody(moc, "purpose");

export const writeMoc = (io: VaultFiles, files: NoteFiles, moc: Moc) =>
  writeNote(io, files, "moc", moc.id, formatMoc(moc));

export const deleteMocFile = (io: VaultFiles, files: NoteFiles, id: string) => deleteNote(io, files, "moc", id);
