// The view "conflicts": every pending conflict copy, both versions side by side, resolved one at a time; and every
// note sync merged with both versions inside, shown as it stands, to be settled in its editor.

import { Check, File, GitMerge } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { normPath, readFile } from "../bridge/hostBridge";
import type { ConflictRecord } from "../bridge/hostCommands";
import { useSync } from "../sync/SyncProvider";
import { useVault } from "../vault/store/VaultProvider";
import { MERGED_LABEL, goneNotice, listableConflicts } from "./conflictList";
import { fileLabel } from "./fileLabel";
import { mergedNoteTarget } from "./mergedNoteTarget";
import "./conflicts.css";

const FAILED = "(Failed to load file)";

type Selection = { kind: "copy"; conflict: ConflictRecord } | { kind: "merged"; path: string };

const selectionKey = (selection: Selection) => (selection.kind === "copy" ? `copy:${selection.conflict.copy}` : `merged:${selection.path}`);

export function ConflictView({ vaultPath }: { vaultPath: string }) {
  const { vault, noteFiles, navigate } = useVault();
  const { pendingConflicts, mergedNotes, resolveConflict, refreshConflicts, dismissAll } = useSync();
  const conflicts = useMemo(() => listableConflicts(pendingConflicts), [pendingConflicts]);
  const [selected, setSelected] = useState<Selection | null>(null);
  const [mine, setMine] = useState("");
  const [theirs, setTheirs] = useState("");
  const [loading, setLoading] = useState(false);
  const [resolving, setResolving] = useState(false);
  // What the last action found when it could not act (the conflict was settled elsewhere).
  const [notice, setNotice] = useState<string | null>(null);
  const labelOf = (path: string) => fileLabel(path, vault, noteFiles);
  // Only the latest selection's reads may fill the panes.
  const readSeq = useRef(0);

  const select = (next: Selection) => {
    if (selected && selectionKey(selected) === selectionKey(next)) return;
    setNotice(null);
    setSelected(next);
    setMine("");
    setTheirs("");
    setLoading(true);
    const seq = ++readSeq.current;
    const base = normPath(vaultPath.replace(/\\/g, "/"));
    const reads = next.kind === "copy" ? [next.conflict.original, next.conflict.copy] : [next.path];
    Promise.all(reads.map((relative) => readFile(`${base}/${relative}`)))
      .then(
        ([local, remote = ""]) => {
          if (seq !== readSeq.current) return;
          setMine(local);
          setTheirs(remote);
        },
        async (e) => {
          if (seq !== readSeq.current) return;
          // A copy settled on another device is gone here: the list is refreshed and says so, instead of two
          // panes that failed to load.
          if (next.kind === "copy") {
            const gone = await refreshConflicts();
            if (gone.some((c) => c.copy === next.conflict.copy)) {
              setNotice(goneNotice(labelOf(next.conflict.original)));
              return;
            }
          }
          if (seq !== readSeq.current) return;
          console.error("Failed to read conflict files:", e);
          setMine(FAILED);
          setTheirs(FAILED);
        },
      )
      .finally(() => {
        if (seq === readSeq.current) setLoading(false);
      });
  };

  // Resolved here or in the top bar, dismissed, or (a merged note) settled: the selection goes.
  const selectedGone =
    selected !== null &&
    (selected.kind === "copy" ? !conflicts.some((c) => c.copy === selected.conflict.copy) : !mergedNotes.includes(selected.path));
  useEffect(() => {
    if (!selectedGone) return;
    readSeq.current++;
    setSelected(null);
    setMine("");
    setTheirs("");
    setLoading(false);
  }, [selectedGone]);

  const resolve = async (keepMine: boolean) => {
    if (selected?.kind !== "copy") return;
    const { conflict } = selected;
    setResolving(true);
    setNotice(null);
    try {
      if ((await resolveConflict(conflict, keepMine)) === "gone") setNotice(goneNotice(labelOf(conflict.original)));
    } catch (e) {
      console.error("resolveConflict failed:", e);
    } finally {
      setResolving(false);
    }
  };

  const total = conflicts.length + mergedNotes.length;
  const openTarget = selected?.kind === "merged" ? mergedNoteTarget(selected.path, vault, noteFiles) : null;
  return (
    <div className="conflicts velmora-view" data-testid="conflict-view">
      <aside className="conflicts-list">
        <div className="conflicts-head">
          <h2 className="conflicts-title">Conflicts</h2>
          <div className="conflicts-count">{total} unresolved</div>
          {conflicts.length > 0 && (
            <button type="button" className="conflicts-dismiss" title="Dismiss all without resolving" onClick={dismissAll}>
              Dismiss all
            </button>
          )}
        </div>
        {notice && (
          <div className="conflicts-notice" data-testid="conflict-notice" role="status">
            {notice}
          </div>
        )}
        {total === 0 && <div className="conflicts-empty">No conflicts</div>}
        {conflicts.map((conflict) => (
          <button
            type="button"
            key={`copy:${conflict.copy}`}
            className={`conflicts-row${selected?.kind === "copy" && selected.conflict.copy === conflict.copy ? " conflicts-row--selected" : ""}`}
            data-copy={conflict.copy}
            onClick={() => select({ kind: "copy", conflict })}
          >
            <File size={14} className="conflicts-row-icon" />
            <span className="conflicts-row-text">
              <span className="conflicts-row-name">{labelOf(conflict.original)}</span>
              <span className="conflicts-row-path">{conflict.original}</span>
            </span>
          </button>
        ))}
        {mergedNotes.map((path) => (
          <button
            type="button"
            key={`merged:${path}`}
            className={`conflicts-row${selected?.kind === "merged" && selected.path === path ? " conflicts-row--selected" : ""}`}
            data-merged={path}
            onClick={() => select({ kind: "merged", path })}
          >
            <GitMerge size={14} className="conflicts-row-icon" />
            <span className="conflicts-row-text">
              <span className="conflicts-row-name">{labelOf(path)}</span>
              <span className="conflicts-row-merged">{MERGED_LABEL}</span>
              <span className="conflicts-row-path">{path}</span>
            </span>
          </button>
        ))}
      </aside>
      <section className="conflicts-detail">
        {selected?.kind === "copy" && (
          <>
            <header className="conflicts-detail-head">
              <div>
                <div className="conflicts-detail-name">{labelOf(selected.conflict.original)}</div>
                <div className="conflicts-detail-note">Same file edited on both devices — pick which version to keep</div>
              </div>
              <div className="conflicts-detail-actions">
                <button type="button" className="conflicts-keep" disabled={loading || resolving} onClick={() => void resolve(true)}>
                  <Check size={14} /> Keep Mine
                </button>
                <button type="button" className="conflicts-keep" disabled={loading || resolving} onClick={() => void resolve(false)}>
                  <Check size={14} /> Keep Theirs
                </button>
              </div>
            </header>
            <div className="conflicts-panes">
              <ConflictPane label="Your Version (Local)" dot="#22c55e" text={mine} loading={loading} testId="conflict-mine" />
              <ConflictPane label="Their Version (Remote)" dot="#f59e0b" text={theirs} loading={loading} testId="conflict-theirs" />
            </div>
          </>
        )}
        {selected?.kind === "merged" && (
          <>
            <header className="conflicts-detail-head">
              <div>
                <div className="conflicts-detail-name">{labelOf(selected.path)}</div>
                <div className="conflicts-detail-note">
                  Both devices changed the same lines, so the note holds both versions: this device's first, then the other
                  device's. Keep what you want, then delete the marker lines.
                </div>
              </div>
              {openTarget && openTarget.view !== "conflicts" && (
                <div className="conflicts-detail-actions">
                  <button type="button" className="conflicts-keep" onClick={() => navigate(openTarget.view, openTarget.note)}>
                    Open note
                  </button>
                </div>
              )}
            </header>
            <div className="conflicts-panes conflicts-panes--single">
              <ConflictPane label="Merged Note" dot="#f59e0b" text={mine} loading={loading} testId="conflict-merged" />
            </div>
          </>
        )}
        {!selected && (
          <div className="conflicts-none">
            <GitMerge size={56} className="conflicts-none-icon" />
            <div>{total === 0 ? "No conflicts to review" : "Select a conflict to review"}</div>
          </div>
        )}
      </section>
    </div>
  );
}

function ConflictPane({ label, dot, text, loading, testId }: { label: string; dot: string; text: string; loading: boolean; testId: string }) {
  return (
    <div className="conflicts-pane">
      <div className="conflicts-pane-head">
        <span className="conflicts-pane-dot" style={{ background: dot }} />
        {label}
      </div>
      <pre className="conflicts-pane-text" data-testid={testId}>
        {loading ? "Loading…" : text}
      </pre>
    </div>
  );
}

export default ConflictView;
