// The view "conflicts": every pending conflict copy, both versions side by side, resolved one at a time.

import { Check, File, GitMerge } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { normPath, readFile } from "../bridge/hostBridge";
import type { ConflictRecord } from "../bridge/hostCommands";
import { useVault } from "../vault/store/VaultProvider";
import { conflictFileName, listableConflicts } from "./conflictList";
import "./conflicts.css";

const FAILED = "(Failed to load file)";

export function ConflictView({ vaultPath }: { vaultPath: string }) {
  const { pendingConflicts, resolveConflict, dismissAllConflicts } = useVault();
  const conflicts = useMemo(() => listableConflicts(pendingConflicts), [pendingConflicts]);
  const [selected, setSelected] = useState<ConflictRecord | null>(null);
  const [mine, setMine] = useState("");
  const [theirs, setTheirs] = useState("");
  const [loading, setLoading] = useState(false);
  const [resolving, setResolving] = useState(false);
  // Only the latest selection's reads may fill the panes.
  const readSeq = useRef(0);

  const select = (conflict: ConflictRecord) => {
    if (selected?.copy === conflict.copy) return;
    setSelected(conflict);
    setMine("");
    setTheirs("");
    setLoading(true);
    const seq = ++readSeq.current;
    const base = normPath(vaultPath.replace(/\\/g, "/"));
    Promise.all([readFile(`${base}/${conflict.original}`), readFile(`${base}/${conflict.copy}`)])
      .then(
        ([local, remote]) => {
          if (seq !== readSeq.current) return;
          setMine(local);
          setTheirs(remote);
        },
        (e) => {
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

  // Resolved here or in the top bar, or dismissed: the selection goes.
  const selectedGone = selected !== null && !conflicts.some((c) => c.copy === selected.copy);
  useEffect(() => {
    if (!selectedGone) return;
    readSeq.current++;
    setSelected(null);
    setMine("");
    setTheirs("");
    setLoading(false);
  }, [selectedGone]);

  const resolve = async (keepMine: boolean) => {
    if (!selected) return;
    setResolving(true);
    try {
      await resolveConflict(selected, keepMine);
    } catch (e) {
      console.error("resolveConflict failed:", e);
    } finally {
      setResolving(false);
    }
  };

  return (
    <div className="conflicts velmora-view" data-testid="conflict-view">
      <aside className="conflicts-list">
        <div className="conflicts-head">
          <h2 className="conflicts-title">Conflicts</h2>
          <div className="conflicts-count">{conflicts.length} unresolved</div>
          {conflicts.length > 0 && (
            <button type="button" className="conflicts-dismiss" title="Dismiss all without resolving" onClick={dismissAllConflicts}>
              Dismiss all
            </button>
          )}
        </div>
        {conflicts.length === 0 && <div className="conflicts-empty">No conflicts</div>}
        {conflicts.map((conflict) => (
          <button
            type="button"
            key={conflict.copy}
            className={`conflicts-row${selected?.copy === conflict.copy ? " conflicts-row--selected" : ""}`}
            data-copy={conflict.copy}
            onClick={() => select(conflict)}
          >
            <File size={14} className="conflicts-row-icon" />
            <span className="conflicts-row-text">
              <span className="conflicts-row-name">{conflictFileName(conflict.original)}</span>
              <span className="conflicts-row-path">{conflict.original}</span>
            </span>
          </button>
        ))}
      </aside>
      <section className="conflicts-detail">
        {selected ? (
          <>
            <header className="conflicts-detail-head">
              <div>
                <div className="conflicts-detail-name">{conflictFileName(selected.original)}</div>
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
        ) : (
          <div className="conflicts-none">
            <GitMerge size={56} className="conflicts-none-icon" />
            <div>{conflicts.length === 0 ? "No conflicts to review" : "Select a conflict to review"}</div>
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
