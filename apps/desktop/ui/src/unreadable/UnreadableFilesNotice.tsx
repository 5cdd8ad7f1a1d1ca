// A notice while some note files did not load; it opens their list. Put away, it stays away until the list changes
// (a file added, fixed or changed): the top bar's mark keeps the list one click away meanwhile.

import { useState } from "react";
import { useVault } from "../vault/store/VaultProvider";
import { UnreadableFilesDialog } from "./UnreadableFilesDialog";
import { listKey, noticeText } from "./unreadableText";
import "./unreadable.css";

export function UnreadableFilesNotice() {
  const { unreadableFiles } = useVault();
  const [hiddenFor, setHiddenFor] = useState<string | null>(null);
  const [open, setOpen] = useState(false);
  const key = listKey(unreadableFiles);
  if (unreadableFiles.length === 0) return null;
  const text = noticeText(unreadableFiles.length);
  return (
    <>
      {hiddenFor !== key && (
        <div className="unreadable-notice velmora-slide-down" role="status" data-testid="unreadable-notice">
          <button type="button" className="unreadable-notice-open" title={`${text}: show the files and why`} onClick={() => setOpen(true)}>
            ⚠ {text}
          </button>
          <button
            type="button"
            className="unreadable-notice-hide"
            title="Hide until the list changes (the top bar's ⚠ still opens it)"
            aria-label="Hide notice"
            onClick={() => setHiddenFor(key)}
          >
            ×
          </button>
        </div>
      )}
      {open && <UnreadableFilesDialog files={unreadableFiles} onClose={() => setOpen(false)} />}
    </>
  );
}
