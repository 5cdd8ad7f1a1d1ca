// The insight editor: the "so what" title, the insight in the user's own words, its possible use and typed links to
// other insights, with autosave, the gate's verdict, backlinks, a local graph and the way into the spark pipeline.

import { shownDate } from "../widgets/shownDate";
import { CircleCheck, Sparkles, TriangleAlert } from "lucide-react";
import { type KeyboardEvent, useMemo, useState } from "react";
import { messageBox } from "../bridge/windowBridge";
import { handleFieldKey } from "../editor/fieldKeys";
import { BacklinkList, PanelTabs } from "../notes/NoteRightPanel";
import { EDITOR_BACKLINK_KINDS, collectBacklinks, directionArrow, resolveOutgoing, type OutgoingLink } from "../notes/backlinks";
import { LocalGraph, type GraphNode } from "../notes/LocalGraph";
import { EDITOR_RADII } from "../notes/localGraph";
import { StatusBadge } from "../notes/StatusBadge";
import { askToArchive } from "../notes/askToArchive";
import { useNewNoteGuard } from "../notes/useNewNoteGuard";
import { SaveStatus } from "../notes/SaveStatus";
import { NoteSection, NoteTextSection } from "../notes/NoteSection";
import { useNoteDraft } from "../notes/useNoteDraft";
import type { Insight } from "../vault/formats/types";
import { randomId } from "../vault/io/ids";
import { todayIso } from "../vault/state/dates";
import type { ActiveNote } from "../vault/store/storeTypes";
import { useVault } from "../vault/store/VaultProvider";
import "../notes/notes.css";
import "./insights.css";
import { TitleField } from "../widgets/TitleField";

export const NEW_INSIGHT_GUARD = "Unsaved insight note will be lost. Leave anyway?";

interface InsightDraft {
  title: string;
  preview: string;
  possibleUse: string;
}

const toDraft = (note: Insight | null): InsightDraft => ({
  title: note?.title ?? "",
  preview: note?.preview ?? "",
  possibleUse: note?.possibleUse ?? "",
});

export interface NoteEditorProps {
  onLinkAdd: () => void;
}

export function NoteEditor({ onLinkAdd }: NoteEditorProps) {
  const store = useVault();
  const active = store.activeNote;
  const note = active && active.type === "insight" ? (active as unknown as Insight) : null;
  if (!note) {
    return (
      <div className="shell-centred k-empty-editor" data-testid="note-editor-empty">
        <div className="k-empty-icon">◎</div>
        <div>Select a note to open it</div>
      </div>
    );
  }
  return <InsightEditor note={note} onLinkAdd={onLinkAdd} />;
}

function InsightEditor({ note, onLinkAdd }: { note: Insight; onLinkAdd: () => void }) {
  const { vault, noteFiles, noteGateResult, saveActiveNote, archiveInsight, saveSpark, navigate, setNavGuard } = useVault();
  const isNew = note.isNew === true;
  // Closing the editor saves what was typed in a saved note; a new note is saved only on request.
  const { draft, dirty, latest, alive, edit, setDirty, restartTimer, cancelTimer } = useNoteDraft<Insight, InsightDraft>(
    note,
    toDraft,
    () => saveNow(),
    ({ dirty: wasDirty, draft: last }) => {
      if (wasDirty && !isNew) saveActiveNote({ ...last });
    },
  );
  const [tab, setTab] = useState<"backlinks" | "graph">("backlinks");

  function saveNow() {
    cancelTimer();
    setDirty(false);
    setNavGuard(null);
    const { title, preview, possibleUse } = latest.current.draft;
    saveActiveNote({ title, preview, possibleUse });
  }

  useNewNoteGuard(isNew, note.id, NEW_INSIGHT_GUARD, setNavGuard);

  const typed = (patch: Partial<InsightDraft>) => {
    edit(patch);
    if (!isNew) restartTimer();
  };
  // Leaving a field writes what was typed; a note only looked at is never written.
  const blurred = () => {
    if (!isNew && alive.current && latest.current.dirty) saveNow();
  };
  const saveRequested = () => {
    if (isNew && latest.current.draft.title.trim() === "") {
      void messageBox("Add a title so this insight is easy to find later.", "Title required", "info").catch(() => {});
      return;
    }
    saveNow();
  };

  const archive = async () => {
    if (!(await askToArchive("Archive this insight? This cannot be undone easily."))) return;
    // Nothing typed may follow the note into the archive, and leaving must not ask about unsaved changes.
    cancelTimer();
    setDirty(false);
    setNavGuard(null);
    if (vault.insights.some((i) => i.id === note.id)) archiveInsight(note.id);
    else navigate("insights");
  };

  const outgoing = useMemo(() => resolveOutgoing(note.links, vault, noteFiles), [note.links, vault, noteFiles]);
  const backlinks = useMemo(() => collectBacklinks(vault, noteFiles, note.id, EDITOR_BACKLINK_KINDS), [vault, noteFiles, note.id]);
  const openTarget = (link: OutgoingLink) => navigate(link.view, link.target as ActiveNote);
  const removeLinksTo = (targetId: string) => saveActiveNote({ links: note.links.filter((l) => l.id !== targetId) });

  const outgoingIds = new Set(outgoing.map((o) => o.target.id));
  const nodes: GraphNode[] = [
    ...outgoing.map((o) => ({ key: `o${o.index}`, title: o.title, direction: "out" as const, onOpen: () => openTarget(o) })),
    ...backlinks
      .filter((b) => !outgoingIds.has(b.id))
      .map((b, i) => ({ key: `b${i}-${b.id}`, title: b.title, direction: "in" as const, onOpen: () => navigate(b.view, b.item as ActiveNote) })),
  ];

  const spark = vault.sparks.find((s) => s.sourceInsight === note.id);
  const canSpark = note.status === "linked" || note.status === "used";
  const flagSpark = () =>
    saveSpark({ id: randomId(), title: note.title, created: todayIso(), age_weeks: 0, flag: null, sourceInsight: note.id, angle: "" });

  const keys = (event: KeyboardEvent) => void handleFieldKey(event, { onCtrlSSubmit: saveRequested });

  return (
    <div className="k-editor-layout velmora-view" data-testid="note-editor" data-note-id={note.id}>
      <div className="k-editor-main">
        {noteGateResult && (
          <div className={`insight-gate-banner insight-gate-banner--${noteGateResult.result === "pass" ? "pass" : "reconsider"}`} data-testid="gate-banner">
            {noteGateResult.result === "pass" ? (
              <>
                <CircleCheck size={15} aria-hidden="true" /> All 3 gates passed — insight is worth keeping.
              </>
            ) : (
              <>
                <TriangleAlert size={15} aria-hidden="true" /> Not all gates passed — save it anyway or discard it.
              </>
            )}
          </div>
        )}
        {!isNew && outgoing.length === 0 && (
          <div className="insight-unlinked-banner" data-testid="unlinked-banner">
            <span>No connections yet — this note won't appear in graphs or synthesis views until linked.</span>
            <button type="button" className="k-link-btn" onClick={onLinkAdd}>
              Add connection →
            </button>
          </div>
        )}

        <div className="insight-title-row">
          <TitleField
            className="k-title-input"
            value={draft.title}
            placeholder="Note title — the 'so what' in one phrase"
            aria-label="Title"
            onChange={(title) => typed({ title })}
            onBlur={blurred}
            onKeyDown={keys}
          />
          <StatusBadge status={note.status} />
        </div>
        <div className="k-props">
          <span>
            type <b>insight</b>
          </span>
          <span>
            stage <b>reflection</b>
          </span>
          <span>
            status <b>#{note.status}</b>
          </span>
          <span>
            created <b>{shownDate(note.created)}</b>
          </span>
        </div>

        <NoteTextSection
          title="The Insight"
          value={draft.preview}
          onValueChange={(preview) => typed({ preview })}
          onBlur={blurred}
          onCtrlSSubmit={saveRequested}
          placeholder="What does this change for you? State it boldly in your own words."
          minRows={4}
        />

        <NoteSection title="Connections" testId="insight-connections">
          {outgoing.length === 0 ? (
            <div className="k-muted">No connections yet. Unlinked notes are invisible in the graph and won't feed synthesis.</div>
          ) : (
            outgoing.map((o) => <LinkRow key={o.index} link={o} onOpen={() => openTarget(o)} onRemove={() => removeLinksTo(o.target.id)} />)
          )}
          <button type="button" className="k-link-btn" onClick={onLinkAdd}>
            + Add connection [[ ]]
          </button>
        </NoteSection>

        <NoteTextSection
          title="Possible Use"
          value={draft.possibleUse}
          onValueChange={(possibleUse) => typed({ possibleUse })}
          onBlur={blurred}
          onCtrlSSubmit={saveRequested}
          placeholder="Name the specific project, decision, content piece, or conversation where this applies. 'Might be useful' doesn't count."
          minRows={2}
        />

        <footer className="k-footer">
          {isNew ? (
            <button type="button" className="k-btn k-btn--knowledge" onClick={saveRequested}>
              Save
            </button>
          ) : (
            <SaveStatus dirty={dirty} />
          )}
          <button type="button" className="k-btn k-btn--ghost" onClick={() => void archive()}>
            Archive
          </button>
          {spark ? (
            <span className="insight-spark-label">
              <Sparkles size={13} aria-hidden="true" /> In Spark Pipeline
            </span>
          ) : (
            <button
              type="button"
              className="k-btn k-btn--content"
              disabled={!canSpark}
              title={canSpark ? "Flag this insight as content-ready" : "Need status #linked or #used to flag as Spark"}
              onClick={flagSpark}
            >
              Flag as Spark
            </button>
          )}
          <span className="k-footer-date">{note.updated ? `Updated ${shownDate(note.updated)}` : "Unsaved"}</span>
        </footer>
      </div>

      <aside className="note-side" data-testid="insight-side">
        <PanelTabs tab={tab} onTab={setTab} />
        {tab === "backlinks" ? (
          <div className="note-side-body">
            <div className="note-side-heading">Outgoing ({outgoing.length})</div>
            {outgoing.length === 0 && <div className="note-side-empty">No outgoing connections — note is invisible in graph.</div>}
            {outgoing.map((o) => (
              <LinkRow key={o.index} link={o} onOpen={() => openTarget(o)} onRemove={() => removeLinksTo(o.target.id)} compact />
            ))}
            <BacklinkList backlinks={backlinks} onOpen={(b) => navigate(b.view, b.item as ActiveNote)} />
          </div>
        ) : (
          <LocalGraph nodes={nodes} radii={EDITOR_RADII} emptyText="No connections — note is isolated" />
        )}
      </aside>
    </div>
  );
}

function LinkRow({ link, onOpen, onRemove, compact = false }: { link: OutgoingLink; onOpen: () => void; onRemove: () => void; compact?: boolean }) {
  return (
    <div className={`insight-link${compact ? " insight-link--compact" : ""}`} data-testid="insight-link">
      <button type="button" className="insight-link-open" onClick={onOpen}>
        <span className="insight-link-arrow">{directionArrow(link.direction)}</span>
        <span className="insight-link-title">{link.title}</span>
        {link.reason && <span className="insight-link-reason">"{link.reason}"</span>}
      </button>
      <button type="button" className="k-icon-btn" aria-label="Remove link" onClick={onRemove}>
        ×
      </button>
    </div>
  );
}

export default NoteEditor;
