// Ideas: `body` under "## Idea" and `context` under "## Context"; every other key kept as it is.

import type { VaultFiles } from "../../io/vaultIO";
import type { NoteFiles } from "../noteFiles";
import type { Idea } from "../types";
import { deleteNote, writeNote } from "./noteFolder";
import { formatSectioned, parseSectioned, type SectionFields } from "./sectionedKind";

const FIELDS: SectionFields = [
  ["body", "Idea"],
  ["context", "Context"],
];

export const parseIdea = (text: string): Idea => parseSectioned<Idea>(text, FIELDS);
export const formatIdea = (idea: Idea): string => formatSectioned(idea, FIELDS);

export const writeIdea = (io: VaultFiles, files: NoteFiles, idea: Idea) =>
  writeNote(io, files, "idea", idea.id, formatIdea(idea));

export const deleteIdea = (io: VaultFiles, files: NoteFiles, id: string) => deleteNote(io, files, "idea", id);
