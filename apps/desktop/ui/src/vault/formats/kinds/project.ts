// Projects: `researchNotes` under "## Research Notes" and `ideasInputs` under "## Ideas & Inputs"; every other key
// kept as it is.

import type { VaultFiles } from "../../io/vaultIO";
import { vaultFile } from "../../io/paths";
import type { Project } from "../types";
import { NOTE_FOLDERS, type NoteFiles } from "../noteFiles";
import { deleteNote } from "./noteFolder";
import { formatSectioned, parseSectioned, type SectionFields } from "./sectionedKind";

const FIELDS: SectionFields = [
  ["researchNotes", "Research Notes"],
  ["ideasInputs", "Ideas & Inputs"],
];

export const parseProject = (text: string): Project => parseSectioned<Project>(text, FIELDS);
export const formatProject = (project: Project): string => formatSectioned(project, FIELDS);

/** Writes the project, creating the `projects` folder first when it is missing. */
export async function writeProject(io: VaultFiles, files: NoteFiles, project: Project): Promise<void> {
  const text = formatProject(project);
  const path = files.pathOf("project", project.id);
  await io.ensureDir(vaultFile(files.vaultPath, NOTE_FOLDERS.project));
  await io.writeFile(path, text);
}

export const deleteProject = (io: VaultFiles, files: NoteFiles, id: string) =>
  deleteNote(io, files, "project", id);
