// A small notice while some note files did not load; it opens their list. Folded, it stays as a small mark in the
// corner (the list is always one click away) and unfolds again whenever the list changes.

import { useState } from "react";
import { useVault } from "../vault/store/VaultProvider";
import { UnreadableFilesDialog } from "./UnreadableFilesDialog";
import { listKey, noticeText } from "./unreadableText";
import "./unreadable.css";

export function UnreadableFilesNotice() {
  const { unreadableFiles } = useVault();
  const [foldedFor, setFoldedFor] = useState<string | null>(null);
  const [open, setOpen] = useState(false);
  const key = listKey(unreadableFiles);
  if (unreadableFiles.length === 0) return null;
  const folded = foldedFor === key;
  const text = noticeText(unreadableFiles.length);
  return (
    <>
      <div className={`unreadable-notice velmora-slide-down${folded ? " unreadable-notice--folded" : ""}`} role="status" data-testid="unreadable-notice">
        <button type="button" className="unreadable-notice-open" title={`${text}: show the files and why`} onClick={() => setOpen(true)}>
          {folded ? `⚠ ${unreadableFiles.length}` : `⚠ ${text}`}
        </button>
        {!folded && (
          <button type="button" className="unreadable-notice-fold" title="Fold until the list changes" aria-label="Fold notice" onClick={() => setFoldedFor(key)}>
            ×
          </button>
        )}
      </div>
      {open && <UnreadableFilesDialog files={unreadableFiles} onClose={() => setOpen(false)} />}
    </>
  );
}
