// Big ideas: `thesis` under "## Thesis" and `whyItMatters` under "## Why It Matters"; every other key kept.

import type { VaultFiles } from "../../io/vaultIO";
import type { NoteFiles } from "../noteFiles";
import type { BigIdea } from "../types";
import { deleteNote, writeNote } from "./noteFolder";
import { formatSectioned, parseSectioned, type SectionFields } from "./sectionedKind";

const FIELDS: SectionFields = [
  ["thesis", "Thesis"],
  ["whyItMatters", "Why It Matters"],
];

export const parseBigIdea = (text: string): BigIdea => parseSectioned<BigIdea>(text, FIELDS);
export const formatBigIdea = (bigIdea: BigIdea): string => formatSectioned(bigIdea, FIELDS);

export const writeBigIdea = (io: VaultFiles, files: NoteFiles, bigIdea: BigIdea) =>
  writeNote(io, files, "bigIdea", bigIdea.id, formatBigIdea(bigIdea));

export const deleteBigIdea = (io: VaultFiles, files: NoteFiles, id: string) =>
  deleteNote(io, files, "bigIdea", id);
