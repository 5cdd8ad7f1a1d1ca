// The content editor: the hook and the draft of one calendar entry, written against a word target, saved
// automatically, and locked once the piece is ready.

import { type KeyboardEvent, useCallback, useEffect, useRef, useState } from "react";
import { RichTextarea } from "../editor/RichTextarea";
import { HEALTH_COLOURS } from "../theme/healthColours";
import type { CalendarEntry } from "../vault/state/contentTypes";
import type { ActiveNote } from "../vault/store/storeTypes";
import { useVault } from "../vault/store/VaultProvider";
import { StatusButton } from "./StatusButton";
import { editorTypeBadge, nextStatus } from "./statuses";
import { TypeBadge } from "./TypeBadge";
import { draftWords, targetBar, wordTargetOf } from "./wordTarget";
import "./content.css";
import { countText } from "../widgets/countText";
import { TitleField } from "../widgets/TitleField";
import { shownDate } from "../widgets/shownDate";

/** How long the editor waits after the last change before it saves. */
export const AUTOSAVE_MS = 500;

export function ContentEditor() {
  const { vault, activeNote, navigate } = useVault();
  const entry = activeNote ? vault.content.calendar.find((e) => e.id === activeNote.id) : undefined;
  if (!entry || typeof entry.hook !== "string") {
    return (
      <div className="velmora-view content-editor content-editor--empty" data-testid="content-editor">
        <p>
          No entry selected.{" "}
          <button type="button" className="content-link-button" onClick={() => navigate("content")}>
            ← Back to Content
          </button>
        </p>
      </div>
    );
  }
  // Opening another entry starts afresh with its hook and draft (and saves what the last one had pending).
  return <EntryEditor key={entry.id} entry={entry} />;
}

export default ContentEditor;

interface Pending {
  hook: boolean;
  draft: boolean;
}

function EntryEditor({ entry }: { entry: CalendarEntry }) {
  const { vault, saveContent, navigate } = useVault();
  const [hook, setHook] = useState(entry.hook);
  const [draft, setDraft] = useState(entry.draft ?? "");
  const [unsaved, setUnsaved] = useState(false);

  // Timers, blur handlers and the final save on closing read these, never a value captured earlier.
  const values = useRef({ hook: entry.hook, draft: entry.draft ?? "" });
  const pending = useRef<Pending>({ hook: false, draft: false });
  const calendar = useRef(vault.content.calendar);
  calendar.current = vault.content.calendar;
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const id = entry.id;
  const ready = entry.status === "ready";

  const cancelTimer = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };

  const write = useCallback(
    (fields: Partial<CalendarEntry>) => {
      if (!calendar.current.some((e) => e.id === id)) return;
      saveContent({ calendar: calendar.current.map((e) => (e.id === id ? { ...e, ...fields } : e)) });
    },
    [id, saveContent],
  );

  /**
   * Writes the changed fields (or those forced): the hook only when its trimmed text is not empty, the draft as it
   * stands. When something was written the timer stops and both marks clear; a blank hook alone stays unsaved.
   */
  const save = useCallback(
    (force: Partial<Pending> = {}) => {
      const fields: Partial<CalendarEntry> = {};
      const trimmed = values.current.hook.trim();
      if ((pending.current.hook || force.hook) && trimmed !== "") fields.hook = trimmed;
      if (pending.current.draft || force.draft) fields.draft = values.current.draft;
      if (Object.keys(fields).length === 0) return;
      cancelTimer();
      pending.current = { hook: false, draft: false };
      setUnsaved(false);
      write(fields);
    },
    [write],
  );

  // Closing the view saves what is pending.
  useEffect(() => () => save(), [save]);

  // A stored change (own save, reload, sync) reaches each field that has no change of its own waiting. A stored
  // hook that only lost the field's surrounding blanks leaves the field as typed.
  useEffect(() => {
    if (!pending.current.hook && entry.hook !== values.current.hook.trim()) {
      values.current.hook = entry.hook;
      setHook(entry.hook);
    }
    const stored = entry.draft ?? "";
    if (!pending.current.draft && stored !== values.current.draft) {
      values.current.draft = stored;
      setDraft(stored);
    }
  }, [entry.hook, entry.draft]);

  const change = (field: keyof Pending, value: string) => {
    values.current[field] = value;
    if (field === "hook") setHook(value);
    else setDraft(value);
    pending.current[field] = true;
    setUnsaved(true);
    cancelTimer();
    timer.current = setTimeout(() => {
      timer.current = null;
      save();
    }, AUTOSAVE_MS);
  };

  const saveNow = () => {
    if (!ready) save({ hook: true, draft: true });
  };

  const onHookKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "s" && (event.ctrlKey || event.metaKey) && !event.shiftKey) {
      event.preventDefault();
      saveNow();
    }
  };

  const project = entry.linkedProjectId ? vault.projects.find((p) => p.id === entry.linkedProjectId) : undefined;
  const words = draftWords(draft);
  const target = wordTargetOf(entry.entryType);
  const bar = targetBar(words, target);
  const meta = [entry.format, entry.channel, shownDate(entry.date)].filter((part) => typeof part === "string" && part !== "").join(" · ");

  return (
    <div className="velmora-view content-editor" data-testid="content-editor" data-ready={ready}>
      <header className="content-editor-head">
        <button type="button" className="content-link-button" onClick={() => navigate("content")}>
          ← Content
        </button>
        {project && (
          <button type="button" className="content-link-button content-editor-project" onClick={() => navigate("project", project as ActiveNote)}>
            ◈ {project.title}
          </button>
        )}
        <span className="content-editor-spacer" />
        <StatusButton status={entry.status} publishedGreen onAdvance={() => write({ status: nextStatus(entry.status) })} />
      </header>
      {ready ? (
        <h1 className="content-editor-hook content-editor-hook--locked">{entry.hook}</h1>
      ) : (
        <TitleField
          className="content-editor-hook"
          data-field="hook"
          aria-label="Hook / title"
          placeholder="Hook / title…"
          value={hook}
          onChange={(value) => change("hook", value)}
          onBlur={() => {
            const trimmed = values.current.hook.trim();
            const stored = calendar.current.find((e) => e.id === id)?.hook;
            if (trimmed !== "" && trimmed !== stored) save({ hook: true });
          }}
          onKeyDown={onHookKey}
        />
      )}
      <div className="content-editor-meta">
        {meta && <span className="content-meta">{meta}</span>}
        <TypeBadge text={editorTypeBadge(entry)} stream={entry.stream} />
      </div>
      <div className="content-editor-draft">
        <RichTextarea
          value={draft}
          onValueChange={(markdown) => change("draft", markdown)}
          onBlur={() => {
            if (pending.current.draft) save();
          }}
          onCtrlSSubmit={saveNow}
          placeholder="Write your draft here…"
          minRows={14}
          autoFocus={!ready}
          readOnly={ready}
        />
      </div>
      <footer className="content-editor-footer" data-testid="content-editor-footer">
        <span className="content-mono" data-testid="word-count">
          {countText(words, "word")}
        </span>
        <span className="content-meta">target ~{target}</span>
        <div className="content-bar content-editor-bar">
          <div className="content-bar-fill" data-colour={bar.colour} style={{ width: `${bar.percent}%`, background: HEALTH_COLOURS[bar.colour] }} />
        </div>
        {ready ? (
          <span className="content-meta" data-testid="save-state">
            Draft locked — cycle status to edit
          </span>
        ) : (
          <span className={unsaved ? "content-unsaved" : "content-meta"} data-testid="save-state">
            {unsaved ? "Unsaved…" : "Auto-saved"}
          </span>
        )}
      </footer>
    </div>
  );
}
