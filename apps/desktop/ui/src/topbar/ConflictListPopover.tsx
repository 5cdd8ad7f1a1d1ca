// The quick list under the sync button: pending conflict copies (keep this device's or the other device's version),
// then the notes merged with both versions inside (open one to settle it).

import type { ConflictRecord } from "../bridge/hostCommands";
import { MERGED_LABEL, listableConflicts } from "../conflicts/conflictList";
import { conflictHeading, conflictListNote } from "./syncButtonText";

export interface ConflictListPopoverProps {
  conflicts: ConflictRecord[];
  /** Vault-relative paths of the notes merged with both versions inside. */
  merged: string[];
  /** What a row names a file by: a note's title, else its file name. */
  labelOf(path: string): string;
  /** What the last action found, when it could not act (the conflict was settled elsewhere). */
  notice: string | null;
  onOpenMerged(path: string): void;
  /** The `original` of the conflict being resolved, if any. */
  resolving: string | null;
  onResolve(conflict: ConflictRecord, keepMine: boolean): void;
  onViewAll(): void;
  onClose(): void;
}

export function ConflictListPopover({
  conflicts,
  merged,
  labelOf,
  notice,
  onOpenMerged,
  resolving,
  onResolve,
  onViewAll,
  onClose,
}: ConflictListPopoverProps) {
  const shown = listableConflicts(conflicts);
  return (
    <div className="topbar-popover topbar-conflicts velmora-slide-down" data-testid="conflict-list" role="dialog" aria-label="Sync conflicts">
      <div className="topbar-conflicts-head">
        <span className="topbar-popover-title">{conflictHeading(conflicts.length + merged.length)}</span>
        <span className="topbar-conflicts-actions">
          <button type="button" className="topbar-link" title="View all conflicts" onClick={onViewAll}>
            View all
          </button>
          <button
            type="button"
            className="topbar-link"
            title="Close notification — conflicts saved in sidebar Conflicts view"
            onClick={onClose}
          >
            Review later
          </button>
        </span>
      </div>
      <div className="topbar-conflicts-note" data-testid="conflict-list-note">
        {conflictListNote(shown.length, merged.length)}
      </div>
      {notice && (
        <div className="topbar-conflicts-notice" data-testid="conflict-notice" role="status">
          {notice}
        </div>
      )}
      <ul className="topbar-conflicts-rows">
        {shown.map((conflict) => {
          const busy = resolving === conflict.original;
          return (
            <li key={conflict.copy} className="topbar-conflict-row">
              <span className="topbar-conflict-name" title={conflict.original}>
                {labelOf(conflict.original)}
              </span>
              <button
                type="button"
                className="topbar-popover-btn"
                title="Keep your local version, discard the remote copy"
                disabled={busy}
                onClick={() => onResolve(conflict, true)}
              >
                Keep mine
              </button>
              <button
                type="button"
                className="topbar-popover-btn"
                title="Keep the remote version, overwrite your local copy"
                disabled={busy}
                onClick={() => onResolve(conflict, false)}
              >
                Keep theirs
              </button>
            </li>
          );
        })}
        {merged.map((path) => (
          <li key={`merged:${path}`} className="topbar-conflict-row" data-merged={path}>
            <span className="topbar-conflict-name" title={path}>
              {labelOf(path)}
              <span className="topbar-conflict-merged">{MERGED_LABEL}</span>
            </span>
            <button
              type="button"
              className="topbar-popover-btn"
              title="Open the note and keep what you want from both versions"
              onClick={() => onOpenMerged(path)}
            >
              Open
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}
