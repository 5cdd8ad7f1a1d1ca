// The top bar's mark while some note files did not load: their count, which opens the list. It stays as long as
// the files do, so the list can be found after the notice was put away.

import { useState } from "react";
import { useVault } from "../vault/store/VaultProvider";
import { UnreadableFilesDialog } from "./UnreadableFilesDialog";
import { noticeText } from "./unreadableText";
import "./unreadable.css";

export function UnreadableFilesChip() {
  const { unreadableFiles } = useVault();
  const [open, setOpen] = useState(false);
  if (unreadableFiles.length === 0) return null;
  const text = noticeText(unreadableFiles.length);
  return (
    <>
      <button
        type="button"
        className="topbar-btn unreadable-chip"
        data-testid="unreadable-chip"
        title={`${text}: show the files and why`}
        aria-label={text}
        onClick={() => setOpen(true)}
      >
        ⚠ {unreadableFiles.length}
      </button>
      {open && <UnreadableFilesDialog files={unreadableFiles} onClose={() => setOpen(false)} />}
    </>
  );
}
