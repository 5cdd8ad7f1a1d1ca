// A note too large to take in whole, opened: what was read of it, read-only, with the way to open the whole file
// in another program. No editor is offered, so nothing the user types can cut the file short.

import { useState } from "react";
import { openPath } from "../bridge/hostBridge";
import { boundedText } from "../bridge/boundedText";
import { sizeText, type PartialNote } from "../vault/formats/partialNotes";
import { nameWithoutExtension } from "../vault/formats/noteFiles";
import "./notes.css";

/** Fields that name or date a note rather than hold its text. */
const NOT_TEXT = new Set(["id", "title", "name", "type", "status", "created", "updated", "health", "priority", "startDate", "deadline"]);

/** The note's text fields, in their order: what was read of its body. */
export function partialNoteTexts(note: Record<string, unknown>): [field: string, text: string][] {
  return Object.entries(note).filter((entry): entry is [string, string] => !NOT_TEXT.has(entry[0]) && typeof entry[1] === "string" && entry[1].trim() !== "");
}

export interface PartialNoteViewProps {
  note: Record<string, unknown>;
  partial: PartialNote;
  /** The note's file, for opening it with the system. */
  path: string;
}

export function PartialNoteView({ note, partial, path }: PartialNoteViewProps) {
  const [openError, setOpenError] = useState<string | null>(null);
  // Without a title or a name, as every view calls such a note: its file's name.
  const title = typeof note.title === "string" && note.title.trim() ? note.title : typeof note.name === "string" && note.name.trim() ? note.name : (nameWithoutExtension(path) ?? String(note.id));
  return (
    <div className="k-view partial-note velmora-view" data-testid="partial-note">
      <header className="k-header">
        <div>
          <h1 className="k-title">{title}</h1>
          <div className="k-subtitle">Read-only · {sizeText(partial.size)}</div>
        </div>
        <div className="k-header-actions">
          <button
            type="button"
            className="k-btn k-btn--ghost"
            onClick={() => {
              setOpenError(null);
              openPath(path).catch((e) => setOpenError(boundedText(String(e))));
            }}
          >
            Open with the system
          </button>
        </div>
      </header>
      {openError && (
        <div className="partial-note-error" role="alert">
          {openError}
        </div>
      )}
      <p className="partial-note-notice">
        This note holds {sizeText(partial.size)}: too large to open for editing here. Its first {sizeText(partial.readBytes)} are shown below,
        read-only, and the file is kept as it is on disk.
      </p>
      {partialNoteTexts(note).map(([field, text]) => (
        <section key={field} className="partial-note-section">
          <pre className="partial-note-text">{text}</pre>
        </section>
      ))}
    </div>
  );
}
