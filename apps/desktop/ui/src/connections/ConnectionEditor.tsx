// The connection editor: two or more insight notes joined by one bridge sentence, what the pair means and where it
// could be used, and the topic tags that let maps of content emerge.

import { useMemo, useRef, useState } from "react";
import { RichTextarea } from "../editor/RichTextarea";
import { NoteRightPanel, type OutgoingEntry } from "../notes/NoteRightPanel";
import { askToArchive } from "../notes/askToArchive";
import { useNewNoteGuard } from "../notes/useNewNoteGuard";
import { SaveStatus } from "../notes/SaveStatus";
import { NoteSection, NoteTextSection } from "../notes/NoteSection";
import { useNoteDraft } from "../notes/useNoteDraft";
import { newConnectionDraft } from "../notes/drafts";
import { firstChars } from "../vault/io/paths";
import type { Connection, Insight } from "../vault/formats/types";
import { todayIso } from "../vault/state/dates";
import type { ActiveNote } from "../vault/store/storeTypes";
import { useVault } from "../vault/store/VaultProvider";
import { useNoteLabel } from "../notes/useNoteLabel";
import { MIN_SOURCES, draftOf, isComplete, writtenConnection, type ConnectionDraft } from "./connectionDraft";
import { addTopic, cleanTagInput, knownTopicTags, tagSuggestions } from "./topicTags";
import "../notes/notes.css";
import "./connections.css";

export const NEW_CONNECTION_GUARD = "Unsaved connection note will be lost. Leave anyway?";
export const SOURCE_CHOICES_SHOWN = 6;

interface EditorDraft extends ConnectionDraft {
  bridgeLocked: boolean;
  pickerOpen: boolean;
  pickerSearch: string;
  tagInput: string;
}

const isNewNote = (note: Connection) => note.isNew === true;

const toDraft = (note: Connection | null): EditorDraft => {
  const base = draftOf(note ?? newConnectionDraft());
  const isNew = !note || isNewNote(note);
  return { ...base, bridgeLocked: !isNew && base.bridge !== "", pickerOpen: isNew, pickerSearch: "", tagInput: "" };
};

export function ConnectionEditor() {
  const { activeNote } = useVault();
  const stored = activeNote && activeNote.type === "connection" ? (activeNote as unknown as Connection) : null;
  // With no connection to edit the editor starts a new one of its own.
  const [blank] = useState(() => newConnectionDraft());
  return <Editor note={stored ?? blank} />;
}

function Editor({ note }: { note: Connection }) {
  const { vault, navigate, saveConnectionNote, archiveConnection, setNavGuard } = useVault();
  const label = useNoteLabel();
  const isNew = isNewNote(note);
  const noteRef = useRef(note);
  noteRef.current = note;
  const { draft, dirty, latest, edit, update, setDirty, restartTimer, cancelTimer } = useNoteDraft<Connection, EditorDraft>(
    note,
    toDraft,
    () => {
      if (!isNew && isComplete(latest.current.draft)) write();
    },
    ({ dirty: wasDirty, draft: last }) => {
      if (wasDirty && !isNew && isComplete(last)) saveConnectionNote(writtenConnection(noteRef.current, last, todayIso()));
    },
  );

  function write() {
    cancelTimer();
    setDirty(false);
    saveConnectionNote(writtenConnection(noteRef.current, latest.current.draft, todayIso()));
  }

  /** Saves at once with `change` applied; what cannot be written yet stays on screen, marked unsaved. */
  function saveNow(change?: Partial<EditorDraft>) {
    if (change) update(change);
    if (isNew) return;
    cancelTimer();
    if (isComplete(latest.current.draft)) write();
    else if (change) setDirty(true);
  }

  useNewNoteGuard(isNew, note.id, NEW_CONNECTION_GUARD, setNavGuard);

  const typed = (patch: Partial<EditorDraft>) => {
    edit(patch);
    restartTimer();
  };
  // Leaving a field writes what was typed; a connection only looked at is never written.
  const saveTyped = () => {
    if (latest.current.dirty) saveNow();
  };

  const sources = useMemo(
    () => draft.sources.map((id) => vault.insights.find((i) => i.id === id)).filter((i): i is Insight => i !== undefined),
    [draft.sources, vault.insights],
  );
  const choices = useMemo(() => {
    const needle = draft.pickerSearch.toLowerCase();
    return vault.insights.filter((i) => !draft.sources.includes(i.id) && (i.title ?? "").toLowerCase().includes(needle)).slice(0, SOURCE_CHOICES_SHOWN);
  }, [vault.insights, draft.sources, draft.pickerSearch]);
  const known = useMemo(() => knownTopicTags(vault.connections), [vault.connections]);
  const suggestions = tagSuggestions(known, draft.tagInput, draft.topics);

  const enoughSources = draft.sources.length >= MIN_SOURCES;
  const canLockBridge = draft.bridge.trim() !== "" && enoughSources;

  const addSource = (id: string) => saveNow({ sources: [...latest.current.draft.sources, id], pickerOpen: false, pickerSearch: "" });
  const removeSource = (id: string) => saveNow({ sources: latest.current.draft.sources.filter((s) => s !== id) });
  const lockBridge = () => {
    const bridge = latest.current.draft.bridge;
    saveNow({ bridgeLocked: true, title: bridge.trim(), bridge });
  };
  const addTag = (input: string) => {
    const topics = addTopic(latest.current.draft.topics, input);
    if (topics) saveNow({ topics, tagInput: "" });
    else update({ tagInput: "" });
  };
  const removeTag = (tag: string) => saveNow({ topics: latest.current.draft.topics.filter((t) => t !== tag) });

  const saveConnection = () => {
    const today = todayIso();
    cancelTimer();
    setDirty(false);
    setNavGuard(null);
    saveConnectionNote(writtenConnection(note, latest.current.draft, today, note.created || today));
    navigate("connections");
  };

  const archive = async () => {
    if (!(await askToArchive("Archive this connection note?"))) return;
    cancelTimer();
    setDirty(false);
    archiveConnection(note.id);
  };

  const outgoing: OutgoingEntry[] = sources.map((s) => ({ id: s.id, title: label("insight", s), view: "editor", note: s as unknown as { id: string } }));

  return (
    <div className="k-editor-layout velmora-view" data-testid="connection-editor" data-note-id={note.id}>
      <div className="k-editor-main">
        <header className="connection-header">
          <span className="caps-label-small connection-label">Connection Note</span>
          {draft.topics.map((t) => (
            <span key={t} className="connection-header-tag">
              #{t}
            </span>
          ))}
          <h1 className={`connection-title${draft.title ? "" : " connection-title--empty"}`} data-testid="connection-title">
            {draft.title || "Bridge sentence becomes the title…"}
          </h1>
        </header>

        <NoteSection
          testId="connection-sources"
          title={
            <>
              Source Notes{" "}
              <span className={enoughSources ? "connection-count--ok" : "connection-count--low"}>
                ({draft.sources.length}/2 min)
              </span>
            </>
          }
        >
          {sources.map((s) => (
            <div key={s.id} className="connection-source" data-testid="connection-source">
              <button type="button" className="connection-source-open" onClick={() => navigate("editor", s as unknown as ActiveNote)}>
                <span className="connection-source-title">{label("insight", s)}</span>
                {s.preview && <span className="connection-source-preview">{firstChars(s.preview, 80)}…</span>}
              </button>
              <button type="button" className="k-icon-btn" aria-label="Remove source" onClick={() => removeSource(s.id)}>
                ×
              </button>
            </div>
          ))}
          {draft.pickerOpen ? (
            <div className="k-picker" data-testid="source-picker">
              <input
                className="k-input"
                autoFocus
                value={draft.pickerSearch}
                placeholder="Search insight notes…"
                onChange={(e) => update({ pickerSearch: e.target.value })}
              />
              {choices.map((c) => (
                <button key={c.id} type="button" className="k-option connection-choice" onClick={() => addSource(c.id)}>
                  <span className="connection-choice-dot">●</span> {label("insight", c)}
                </button>
              ))}
            </div>
          ) : (
            <button type="button" className="k-link-btn" onClick={() => update({ pickerOpen: true })}>
              + Add source note
            </button>
          )}
        </NoteSection>

        <NoteSection
          testId="connection-bridge"
          title={
            <>
              The Bridge <span className="k-required">*required before body opens</span>
            </>
          }
        >
          {draft.bridgeLocked ? (
            <div className="connection-bridge-locked">
              <span className="connection-bridge-sign">⟷</span>
              <span className="connection-bridge-text">"{draft.bridge}"</span>
              <button type="button" className="k-link-btn" onClick={() => update({ bridgeLocked: false })}>
                Edit
              </button>
            </div>
          ) : (
            <>
              <RichTextarea
                value={draft.bridge}
                onValueChange={(bridge) => typed({ bridge })}
                onCtrlSSubmit={() => saveNow()}
                placeholder="In one sentence: what do these two ideas mean together?"
                minRows={2}
              />
              <div className="connection-bridge-actions">
                <button type="button" className="k-btn k-btn--project" disabled={!canLockBridge} onClick={lockBridge}>
                  Save bridge — unlock body
                </button>
                {!enoughSources && <span className="k-hint">Add 2 source notes first</span>}
              </div>
            </>
          )}
        </NoteSection>

        <NoteSection
          testId="connection-tags"
          title={
            <>
              Topic Tags <span className="k-hint">— 3+ connections sharing a tag become a MOC candidate</span>
            </>
          }
        >
          <div className="connection-tags">
            {draft.topics.map((t) => (
              <span key={t} className="connection-tag">
                #{t}
                <button type="button" className="k-icon-btn" aria-label={`Remove tag ${t}`} onClick={() => removeTag(t)}>
                  ×
                </button>
              </span>
            ))}
          </div>
          <div className="connection-tag-input">
            <input
              className="k-input"
              value={draft.tagInput}
              placeholder="Type a theme and press Enter (e.g. systems)"
              aria-label="Topic tag"
              onChange={(e) => update({ tagInput: cleanTagInput(e.target.value) })}
              onKeyDown={(e) => {
                if ((e.key === "Enter" || e.key === ",") && latest.current.draft.tagInput.trim() !== "") {
                  e.preventDefault();
                  addTag(latest.current.draft.tagInput);
                } else if (e.key === ",") {
                  e.preventDefault();
                }
              }}
            />
            {suggestions.length > 0 && (
              <div className="k-dropdown" data-testid="tag-suggestions">
                {suggestions.map((s) => (
                  <button
                    key={s}
                    type="button"
                    className="k-option connection-suggestion"
                    onMouseDown={(e) => {
                      e.preventDefault();
                      addTag(s);
                    }}
                  >
                    #{s}
                  </button>
                ))}
              </div>
            )}
          </div>
        </NoteSection>

        {draft.bridgeLocked && (
          <>
            <NoteTextSection
              title="The Connection"
              testId="connection-text"
              value={draft.connection}
              onValueChange={(connection) => typed({ connection })}
              onBlur={saveTyped}
              onCtrlSSubmit={() => saveNow()}
              placeholder="Explain the connection in depth — what do these ideas mean together, and why does it hold?"
              minRows={3}
            />
            <NoteTextSection
              title="Possible Use"
              testId="connection-use"
              value={draft.possibleUse}
              onValueChange={(possibleUse) => typed({ possibleUse })}
              onBlur={saveTyped}
              onCtrlSSubmit={() => saveNow()}
              placeholder="How could this connection be applied? What does it unlock — an essay, a framework, a project angle, a decision?"
              minRows={3}
            />
          </>
        )}

        <footer className="k-footer">
          {isNew ? (
            <>
              <button type="button" className="k-btn k-btn--project" disabled={!(draft.bridgeLocked && enoughSources)} onClick={saveConnection}>
                Save Connection
              </button>
              <button type="button" className="k-btn k-btn--ghost" onClick={() => navigate("connections")}>
                Cancel
              </button>
            </>
          ) : (
            <>
              <SaveStatus dirty={dirty} />
              <button type="button" className="k-btn k-btn--ghost" onClick={() => void archive()}>
                Archive
              </button>
            </>
          )}
        </footer>
      </div>
      <NoteRightPanel noteId={note.id} outgoing={outgoing} outgoingLabel="Sources" />
    </div>
  );
}

export default ConnectionEditor;
