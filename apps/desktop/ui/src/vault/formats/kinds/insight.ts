// Insight notes: the note text first, then its possible use under "## Possible Use".

import type { VaultFiles } from "../../io/vaultIO";
import { noteFileText } from "../noteFileText";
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

/** The file text of an insight; keys other than the eight of the kind, and `isNew`, are not written. */
export function formatInsight(insight: Insight): string {
  const data = {
    id: insight.id,
    title: insight.title,
    status: insight.status,
    links: insight.links,
    created: insight.created,
    updated: insight.updated,
    type: insight.type,
    tags: insight.tags,
  };
  return noteFileText(insight, data, buildSectionedBody(insight.preview, [["Possible Use", insight.possibleUse]], HEADINGS));
}

export const writeInsight = (io: VaultFiles, vaultPath: string, insight: Insight) =>
  writeNote(io, vaultPath, "insight", insight.id, formatInsight(insight));

export const deleteInsight = (io: VaultFiles, vaultPath: string, id: string) =>
  deleteNote(io, vaultPath, "insight", id);
