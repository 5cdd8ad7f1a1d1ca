// Insight notes: the note text first, then its possible use under "## Possible Use".

import type { VaultFiles } from "../../io/vaultIO";
import type { NoteFiles } from "../noteFiles";
import { noteFileText, type NoteFormat } from "../noteFileText";
import { asList, asText, noteWithId } from "../fields";
import { buildSectionedBody, extractSection, textBeforeSections } from "../sections";
import type { Insight, InsightLink } from "../types";
import { deleteNote, writeNote } from "./noteFolder";

const HEADINGS = ["Possible Use"] as const;

export function parseInsight(text: string): Insight {
  const { data, body, id } = noteWithId(text);
  return {
    id,
    title: asText(data.title),
    status: data.status === undefined || data.status === null ? "raw" : (data.status as string),
    links: asList<InsightLink>(data.links),
    created: asText(data.created),
    updated: asText(data.updated),
    type: "insight",
    tags: asList<string>(data.tags),
    preview: textBeforeSections(body, HEADINGS),
    possibleUse: extractSection(body, "Possible Use", HEADINGS),
    isNew: false,
  };
}

/** The eight keys of the kind (never `isNew`); a file's other keys are the user's and stay as they are. */
const INSIGHT_FORMAT: NoteFormat<Insight> = {
  frontmatter: (insight) => ({
    id: insight.id,
    title: insight.title,
    status: insight.status,
    links: insight.links,
    created: insight.created,
    updated: insight.updated,
    type: insight.type,
    tags: insight.tags,
  }),
  body: (insight) => buildSectionedBody(insight.preview, [["Possible Use", insight.possibleUse]], HEADINGS),
};

export const formatInsight = (insight: Insight): string => noteFileText(insight, INSIGHT_FORMAT);

export const writeInsight = (io: VaultFiles, files: NoteFiles, insight: Insight) =>
  writeNote(io, files, "insight", insight.id, formatInsight(insight));

export const deleteInsight = (io: VaultFiles, files: NoteFiles, id: string) =>
  deleteNote(io, files, "insight", id);
