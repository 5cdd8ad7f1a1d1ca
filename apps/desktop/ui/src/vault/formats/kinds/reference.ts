// Reference items: the body is `content`; every key is kept; a file without an id still loads.

import type { VaultFiles } from "../../io/vaultIO";
import type { NoteFiles } from "../noteFiles";
import type { ReferenceItem } from "../types";
import { deleteNote, writeNote } from "./noteFolder";
import { formatSingleBody, parseSingleBody } from "./singleBodyKind";

export const parseReference = (text: string) => parseSingleBody(text, "content") as ReferenceItem;
export const formatReference = (item: ReferenceItem): string => formatSingleBody(item, "content");

export const writeReference = (io: VaultFiles, files: NoteFiles, item: ReferenceItem) =>
  writeNote(io, files, "reference", item.id, formatReference(item));

export const deleteReference = (io: VaultFiles, files: NoteFiles, id: string) =>
  deleteNote(io, files, "reference", id);
