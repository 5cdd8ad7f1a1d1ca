// Connection notes: the whole body is the note text.

import type { VaultFiles } from "../../io/vaultIO";
import type { NoteFiles } from "../noteFiles";
import { noteFileText, type NoteFormat } from "../noteFileText";
import { asList, asText, bodyText, noteWithId } from "../fields";
import type { Connection } from "../types";
import { deleteNote, writeNote } from "./noteFolder";

export function parseConnection(text: string): Connection {
  const { data, body, id } = noteWithId(text);
  return {
    id,
    title: asText(data.title),
    sources: asList<string>(data.sources),
    bridge: asText(data.bridge),
    created: asText(data.created),
    updated: asText(data.updated),
    type: "connection",
    tags: asList<string>(data.tags),
    body: bodyText(body),
    isNew: false,
  };
}

/** The eight keys of the kind (never `isNew`); a file's other keys are the user's and stay as they are. */
const CONNECTION_FORMAT: NoteFormat<Connection> = {
  frontmatter: (connection) => ({
    id: connection.id,
    title: connection.title,
    sources: connection.sources,
    bridge: connection.bridge,
    created: connection.created,
    updated: connection.updated,
    type: connection.type,
    tags: connection.tags,
  }),
  body: (connection) => connection.body ?? "",
};

export const formatConnection = (connection: Connection): string => noteFileText(connection, CONNECTION_FORMAT);

export const writeConnection = (io: VaultFiles, files: NoteFiles, connection: Connection) =>
  writeNote(io, files, "connection", connection.id, formatConnection(connection));

export const deleteConnection = (io: VaultFiles, files: NoteFiles, id: string) =>
  deleteNote(io, files, "connection", id);
