// The panel under the sync button for an error that retrying alone cannot mend (or paths a pass held): what went
// wrong, what to do, and the host's own text, line by line.

import { DetailLines } from "../sync/DetailLines";

export interface SyncErrorPopoverProps {
  message: string;
  instruction: string;
  detail: string | null;
  onRetry(): void;
  onOpenSettings(): void;
  onClose(): void;
}

export function SyncErrorPopover({ message, instruction, detail, onRetry, onOpenSettings, onClose }: SyncErrorPopoverProps) {
  return (
    <div className="topbar-popover topbar-sync-error velmora-slide-down" data-testid="sync-error-popover" role="dialog" aria-label="Sync error">
      <div className="topbar-popover-title">{message}</div>
      <div className="topbar-sync-error-instruction" data-testid="sync-error-instruction">
        {instruction}
      </div>
      {detail && <DetailLines text={detail} className="topbar-sync-error-detail" lineClassName="topbar-sync-error-detail-line" />}
      <div className="topbar-popover-buttons">
        <button type="button" className="topbar-popover-btn" onClick={onClose}>
          Close
        </button>
        <button type="button" className="topbar-popover-btn" onClick={onRetry}>
          Retry now
        </button>
        <button type="button" className="topbar-popover-btn topbar-popover-btn--primary" onClick={onOpenSettings}>
          Open Settings
        </button>
      </div>
    </div>
  );
}
