// The idea editor: an idea moves through the pipeline stages towards a format, a big idea states a thesis; both
// collect the insights and connections they rest on and the outputs they could become.

import { shownDate } from "../widgets/shownDate";
import { useMemo, useRef, type KeyboardEvent } from "react";
import { handleFieldKey } from "../editor/fieldKeys";
import { NoteRightPanel, type OutgoingEntry } from "../notes/NoteRightPanel";
import { askToArchive } from "../notes/askToArchive";
import { SaveStatus } from "../notes/SaveStatus";
import { NoteSection, NoteTextSection } from "../notes/NoteSection";
import { useNoteDraft } from "../notes/useNoteDraft";
import { NOTE_KINDS } from "../vault/formats/noteKinds";
import type { BigIdea, Connection, Idea, Insight } from "../vault/formats/types";
import type { ActiveNote } from "../vault/store/storeTypes";
import { useVault } from "../vault/store/VaultProvider";
import { useNoteLabel } from "../notes/useNoteLabel";
import { FORMAT_TARGETS, STAGE_LABELS } from "./stages";
import "../notes/notes.css";
import "./ideas.css";
import { TitleField } from "../widgets/TitleField";

export const SOURCE_CANDIDATES_SHOWN = 8;

type IdeaNote = Idea | BigIdea;

interface IdeaDraft {
  title: string;
  body: string;
  context: string;
  pipelineStage: string;
  formatTarget: string;
  thesis: string;
  whyItMatters: string;
  possibleOutputs: string[];
  outputInput: string;
  search: string;
  pickerOpen: boolean;
}

const text = (v: unknown) => (typeof v === "string" ? v : "");

/**
 * The draft of a note. A new version of the note on screen (after a save, or the reload that follows it) keeps the
 * output input, the search and the picker as they are, so a refresh never closes what the user is working in.
 */
const toDraft = (note: IdeaNote | null, shown?: IdeaDraft): IdeaDraft => ({
  title: text(note?.title),
  body: text(note?.body),
  context: text(note?.context),
  pipelineStage: text(note?.pipelineStage) || "none",
  formatTarget: text(note?.formatTarget) || "none",
  thesis: text(note?.thesis),
  whyItMatters: text(note?.whyItMatters),
  possibleOutputs: Array.isArray(note?.possibleOutputs) ? [...(note.possibleOutputs as string[])] : [],
  outputInput: shown?.outputInput ?? "",
  search: shown?.search ?? "",
  pickerOpen: shown?.pickerOpen ?? false,
});

/** The note as saved: the stored note with the drafts laid over it. */
function savedNote(note: IdeaNote, d: IdeaDraft): IdeaNote {
  if (note.type === "idea") {
    return { ...note, title: d.title, body: d.body, context: d.context, pipelineStage: d.pipelineStage, formatTarget: d.formatTarget, possibleOutputs: d.possibleOutputs };
  }
  return { ...note, title: d.title, thesis: d.thesis, whyItMatters: d.whyItMatters, possibleOutputs: d.possibleOutputs };
}

type Source = { id: string; kind: "insight"; note: Insight } | { id: string; kind: "connection"; note: Connection } | { id: string; kind: "missing" };

function resolveSource(id: string, insights: readonly Insight[], connections: readonly Connection[]): Source {
  const insight = insights.find((i) => i.id === id);
  if (insight) return { id, kind: "insight", note: insight };
  const connection = connections.find((c) => c.id === id);
  if (connection) return { id, kind: "connection", note: connection };
  return { id, kind: "missing" };
}

export function IdeaEditor() {
  const { activeNote } = useVault();
  if (!activeNote) return <div className="k-view" data-testid="idea-editor-empty" />;
  return <Editor note={activeNote as unknown as IdeaNote} />;
}

function Editor({ note }: { note: IdeaNote }) {
  const { vault, navigate, saveIdeaNote, saveBigIdeaNote, archiveIdea, archiveBigIdea } = useVault();
  const label = useNoteLabel();
  const isIdea = note.type === "idea";
  const noteRef = useRef(note);
  noteRef.current = note;
  // Closing the editor saves a dirty draft without moving.
  const { draft, dirty, latest, alive, edit, update, setDirty, restartTimer, cancelTimer } = useNoteDraft<IdeaNote, IdeaDraft>(
    note,
    toDraft,
    () => saveNow(),
    ({ dirty: wasDirty, draft: last }) => {
      if (wasDirty) persist(savedNote(noteRef.current, last));
    },
  );

  const persist = (saved: IdeaNote) => {
    if (saved.type === "idea") saveIdeaNote(saved as Idea);
    else saveBigIdeaNote(saved as BigIdea);
  };

  /** Saves the drafts with `change` on top, then shows the saved note so the workspace follows it. */
  function saveNow(change?: Partial<IdeaDraft>, stored: Partial<IdeaNote> = {}) {
    if (change) update(change);
    cancelTimer();
    setDirty(false);
    const saved = { ...savedNote(noteRef.current, latest.current.draft), ...stored } as IdeaNote;
    persist(saved);
    if (alive.current) navigate("idea-editor", saved as unknown as ActiveNote);
  }

  const typed = (patch: Partial<IdeaDraft>) => {
    edit(patch);
    restartTimer();
  };
  // Leaving a field writes what was typed, and writes a new note for the first time; a stored note only looked at is
  // never written.
  const left = () => {
    const stored = (isIdea ? vault.ideas : vault.bigIdeas).some((n) => n.id === noteRef.current.id);
    if (latest.current.dirty || !stored) saveNow();
  };
  const keys = (event: KeyboardEvent) => void handleFieldKey(event, { onCtrlSSubmit: () => saveNow() });

  const storedSources = Array.isArray(note.sourceConnections) ? note.sourceConnections : [];
  const sources = useMemo(() => storedSources.map((id) => resolveSource(id, vault.insights, vault.connections)), [storedSources, vault.insights, vault.connections]);
  const canSeed = sources.some((s) => s.kind !== "missing");

  const candidates = useMemo(() => {
    const needle = draft.search.toLowerCase();
    const all = [
      ...vault.insights.map((i) => ({ id: i.id, title: label("insight", i), label: `#${i.status}` })),
      ...vault.connections.map((c) => ({ id: c.id, title: label("connection", c), label: "connection" })),
    ];
    return all
      .filter((c) => !storedSources.includes(c.id) && (needle === "" || c.title.toLowerCase().includes(needle)))
      .slice(0, SOURCE_CANDIDATES_SHOWN);
  }, [vault.insights, vault.connections, storedSources, draft.search, label]);

  const openSource = (s: Source) => {
    if (s.kind !== "missing") navigate(NOTE_KINDS[s.kind].view, s.note as unknown as ActiveNote);
  };
  const linkSource = (id: string) => {
    if (storedSources.includes(id)) update({ pickerOpen: false, search: "" });
    else saveNow({ pickerOpen: false, search: "" }, { sourceConnections: [...storedSources, id] });
  };
  const unlinkSource = (index: number) => saveNow(undefined, { sourceConnections: storedSources.filter((_, i) => i !== index) });

  const addOutput = () => {
    const output = latest.current.draft.outputInput.trim();
    if (!output) return;
    saveNow({ possibleOutputs: [...latest.current.draft.possibleOutputs, output], outputInput: "" });
  };
  const removeOutput = (index: number) => saveNow({ possibleOutputs: latest.current.draft.possibleOutputs.filter((_, i) => i !== index) });

  const archive = async () => {
    if (!(await askToArchive("Archive this idea?"))) return;
    // Nothing typed may follow the note into the archive.
    cancelTimer();
    setDirty(false);
    const list = isIdea ? vault.ideas : vault.bigIdeas;
    if (!list.some((i) => i.id === note.id)) navigate("ideas");
    else if (isIdea) archiveIdea(note.id);
    else archiveBigIdea(note.id);
  };

  const storedStage = text(note.pipelineStage) || "none";
  const stage = STAGE_LABELS[storedStage];
  const outgoing: OutgoingEntry[] = sources.flatMap((s) =>
    s.kind === "missing" ? [] : [{ id: s.id, title: label(s.kind, s.note), view: NOTE_KINDS[s.kind].view, note: s.note as unknown as { id: string } }],
  );

  return (
    <div className="k-editor-layout velmora-view" data-testid="idea-editor" data-note-id={note.id}>
      <div className="k-editor-main">
        <header className="idea-header">
          <span className="caps-label-small idea-label">{isIdea ? "Idea Note" : "Big Idea Note"}</span>
          {isIdea ? (
            <span className={`idea-stage idea-stage--${stage?.accent ?? "muted"}`}>{stage?.label ?? storedStage}</span>
          ) : (
            <span className="idea-stage idea-stage--command">{text(note.status)}</span>
          )}
          <SaveStatus dirty={dirty} />
          <button type="button" className="k-link-btn idea-back" onClick={() => navigate("ideas")}>
            ← Ideas
          </button>
        </header>
        <TitleField
          className="k-title-input"
          value={draft.title}
          placeholder={isIdea ? "The idea in one line…" : "Opinionated thesis statement…"}
          aria-label="Title"
          onChange={(title) => typed({ title })}
          onBlur={left}
          onKeyDown={keys}
        />
        <div className="k-props">
          <span>{shownDate(note.created)}</span>
        </div>

        {isIdea ? (
          <>
            <NoteTextSection
              title="The Idea"
              hint="What is it? What problem does it solve?"
              value={draft.body}
              onValueChange={(body) => typed({ body })}
              onBlur={left}
              onCtrlSSubmit={() => saveNow()}
              placeholder="Describe the idea — what it is, what it solves, why it matters here…"
              minRows={4}
            />
            <NoteTextSection
              title="Context / Audience"
              hint="Who is this for? Where does it apply?"
              value={draft.context}
              onValueChange={(context) => typed({ context })}
              onBlur={left}
              onCtrlSSubmit={() => saveNow()}
              placeholder="Remote knowledge workers · Solo founders · Anyone who…"
              minRows={2}
            />
            <NoteSection title="Pipeline Stage">
              <div className="idea-buttons" data-testid="idea-stages">
                <button
                  type="button"
                  className={`k-chip${draft.pipelineStage === "none" ? " k-chip--on" : ""}`}
                  aria-pressed={draft.pipelineStage === "none"}
                  onClick={() => saveNow({ pipelineStage: "none" })}
                >
                  Idea
                </button>
                <button
                  type="button"
                  className={`k-chip${draft.pipelineStage === "idea_seed" ? " k-chip--on" : ""}`}
                  aria-pressed={draft.pipelineStage === "idea_seed"}
                  disabled={!canSeed}
                  title={canSeed ? undefined : "Link at least 1 insight or connection note first"}
                  onClick={() => saveNow({ pipelineStage: "idea_seed" })}
                >
                  {canSeed ? "Idea Seed" : "Idea Seed — link insight first"}
                </button>
              </div>
            </NoteSection>
            <NoteSection title="Format Target">
              <div className="idea-buttons" data-testid="idea-formats">
                {FORMAT_TARGETS.map(({ value, label, icon: Icon }) => (
                  <button
                    key={value}
                    type="button"
                    className={`k-chip${draft.formatTarget === value ? " k-chip--on" : ""}`}
                    aria-pressed={draft.formatTarget === value}
                    disabled={draft.pipelineStage !== "idea_seed"}
                    title={draft.pipelineStage === "idea_seed" ? undefined : "Set pipeline stage to Idea Seed first"}
                    onClick={() => saveNow({ formatTarget: value })}
                  >
                    <Icon size={12} aria-hidden="true" /> {label}
                  </button>
                ))}
              </div>
            </NoteSection>
          </>
        ) : (
          <>
            <NoteTextSection
              title="The Thesis"
              hint="Your perspective in 2–4 sentences. One clear, arguable claim."
              value={draft.thesis}
              onValueChange={(thesis) => typed({ thesis })}
              onBlur={left}
              onCtrlSSubmit={() => saveNow()}
              placeholder="My argument is that…"
              minRows={4}
            />
            <NoteTextSection
              title="Why It Matters"
              hint="Who does this help? What changes for them?"
              value={draft.whyItMatters}
              onValueChange={(whyItMatters) => typed({ whyItMatters })}
              onBlur={left}
              onCtrlSSubmit={() => saveNow()}
              placeholder="Reframes X as… Removes the shame of… Makes the solution tractable because…"
              minRows={3}
            />
          </>
        )}

        <NoteSection title="Underlying Insights" hint="The insight and connection notes this idea is built on">
          <div data-testid="idea-sources">
            {sources.length === 0 && <div className="k-muted">◎ No sources linked yet.</div>}
            {sources.map((s, i) => (
              <div key={`${s.id}-${i}`} className="idea-source" data-testid="idea-source">
                <button type="button" className="idea-source-open" disabled={s.kind === "missing"} onClick={() => openSource(s)}>
                  ◎ {s.kind === "missing" ? s.id : label(s.kind, s.note)}
                </button>
                <button type="button" className="k-icon-btn" aria-label="Remove source" onClick={() => unlinkSource(i)}>
                  ×
                </button>
              </div>
            ))}
          </div>
          {draft.pickerOpen ? (
            <div className="k-picker" data-testid="idea-source-picker">
              <input className="k-input" autoFocus value={draft.search} placeholder="Search insights, connections, big ideas…" onChange={(e) => update({ search: e.target.value })} />
              {candidates.length === 0 && <div className="k-muted">No notes found</div>}
              {candidates.map((c) => (
                <button key={c.id} type="button" className="k-option idea-candidate" onClick={() => linkSource(c.id)}>
                  <span className="idea-candidate-label">{c.label}</span> {c.title}
                </button>
              ))}
              <button type="button" className="k-link-btn" onClick={() => update({ pickerOpen: false })}>
                Cancel
              </button>
            </div>
          ) : (
            <button type="button" className="k-link-btn" onClick={() => update({ pickerOpen: true })}>
              + Link insight or connection
            </button>
          )}
        </NoteSection>

        <NoteSection title="Possible Outputs">
          <div data-testid="idea-outputs">
            {draft.possibleOutputs.length === 0 && <div className="k-muted">None defined yet.</div>}
            {draft.possibleOutputs.map((output, i) => (
              <div key={i} className="idea-output">
                <span className="idea-output-sign">✦</span>
                <span>{output}</span>
                <button type="button" className="k-icon-btn" aria-label="Remove output" onClick={() => removeOutput(i)}>
                  ×
                </button>
              </div>
            ))}
          </div>
          <div className="idea-output-input">
            <input
              className="k-input"
              value={draft.outputInput}
              placeholder="Newsletter series, thread, video, workshop…"
              aria-label="Possible output"
              onChange={(e) => update({ outputInput: e.target.value })}
              onKeyDown={(e) => {
                if (e.key === "Enter") {
                  e.preventDefault();
                  addOutput();
                }
              }}
            />
            <button type="button" className="k-btn k-btn--ghost" aria-label="Add output" onClick={addOutput}>
              +
            </button>
          </div>
        </NoteSection>

        <footer className="k-footer">
          <button type="button" className="k-btn k-btn--ghost" onClick={() => void archive()}>
            Archive
          </button>
        </footer>
      </div>
      <NoteRightPanel noteId={note.id} outgoing={outgoing} outgoingLabel="Sources" />
    </div>
  );
}

export default IdeaEditor;
