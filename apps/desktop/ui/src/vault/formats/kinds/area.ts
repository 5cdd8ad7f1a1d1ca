// Areas: the body is `purpose`; every key is kept.

import type { VaultFiles } from "../../io/vaultIO";
import type { NoteFiles } from "../noteFiles";
import type { Area } from "../types";
import { deleteNote, writeNote } from "./noteFolder";
import { formatSingleBody, parseSingleBody } from "./singleBodyKind";

export function parseArea(text: string): Area {
  return parseSingleBody(text, "purpose", true) as Area;
}

export const formatArea = (area: Area): string => formatSingleBody(area, "purpose");

export const writeArea = (io: VaultFiles, files: NoteFiles, area: Area) =>
  writeNote(io, files, "area", area.id, formatArea(area));

export const deleteArea = (io: VaultFiles, files: NoteFiles, id: string) => deleteNote(io, files, "area", id);
