// The sync indicator of the top bar: its icon, colour, counts and tooltip follow each sync pass; a click asks for
// the passphrase while sync is locked and wakes a pass while it is unlocked. Its two panels: the passphrase and the
// quick list of conflict copies.

import { Cloud, CloudOff } from "lucide-react";
import { useEffect, useState } from "react";
import type { ConflictRecord } from "../bridge/hostCommands";
import { errorText } from "../bridge/channel";
import { goneNotice } from "../conflicts/conflictList";
import { fileLabel } from "../conflicts/fileLabel";
import { mergedNoteTarget } from "../conflicts/mergedNoteTarget";
import { useSync } from "../sync/SyncProvider";
import { useVault } from "../vault/store/VaultProvider";
import { ConflictListPopover } from "./ConflictListPopover";
import { INITIAL_PASSPHRASE_FORM, type PassphraseForm, PassphrasePopover } from "./PassphrasePopover";
import { SyncErrorPopover } from "./SyncErrorPopover";
import { countsBadge, syncColour, syncTooltip, unlockErrorText } from "./syncButtonText";

/** How long what a resolution found stays shown. */
const CONFLICT_NOTICE_MS = 6_000;

export function SyncButton() {
  const { vault, noteFiles, navigate } = useVault();
  const sync = useSync();
  const { indicator, unlocked: syncUnlocked, pendingConflicts, mergedNotes, conflictListOpen, setConflictListOpen, keychainNotice } = sync;
  const [passphraseOpen, setPassphraseOpen] = useState(false);
  const [errorOpen, setErrorOpen] = useState(false);
  // An error with an instruction is explained in a panel; the others are retried by a click, as before.
  const explained = indicator.status === "error" && indicator.errorText !== null && indicator.errorInstruction !== null;
  useEffect(() => {
    if (!explained) setErrorOpen(false);
  }, [explained]);
  // Kept while the panel is closed, so reopening it shows what was typed; emptied by a successful unlock.
  const [form, setForm] = useState<PassphraseForm>(INITIAL_PASSPHRASE_FORM);
  const [resolving, setResolving] = useState<string | null>(null);
  // What the last resolution found when it could not act; shown in the list, or beside the button once the list
  // has closed, for a while.
  const [conflictNotice, setConflictNotice] = useState<string | null>(null);
  useEffect(() => {
    if (conflictNotice === null) return undefined;
    const timer = setTimeout(() => setConflictNotice(null), CONFLICT_NOTICE_MS);
    return () => clearTimeout(timer);
  }, [conflictNotice]);
  const labelOf = (path: string) => fileLabel(path, vault, noteFiles);

  const onClick = () => {
    setConflictListOpen(false);
    setPassphraseOpen(false);
    const wasExplaining = errorOpen;
    setErrorOpen(false);
    if (!syncUnlocked) {
      setPassphraseOpen(true);
      return;
    }
    if (explained && !wasExplaining) {
      setErrorOpen(true);
      return;
    }
    sync.trigger();
  };

  const unlock = async () => {
    if (form.passphrase === "" || form.unlocking) return;
    const { passphrase, remember } = form;
    setForm((f) => ({ ...f, unlocking: true, error: null }));
    try {
      await sync.unlock(passphrase, remember);
      setForm({ passphrase: "", remember: false, unlocking: false, error: null });
      setPassphraseOpen(false);
    } catch (e) {
      setForm((f) => ({ ...f, unlocking: false, error: unlockErrorText(errorText(e)) }));
    }
  };

  const resolve = async (conflict: ConflictRecord, keepMine: boolean) => {
    setResolving(conflict.original);
    setConflictNotice(null);
    try {
      if ((await sync.resolveConflict(conflict, keepMine)) === "gone") setConflictNotice(goneNotice(labelOf(conflict.original)));
    } catch (e) {
      console.error("resolveConflict failed:", e);
    } finally {
      setResolving(null);
    }
  };

  const badge = countsBadge(indicator, syncUnlocked);
  // While a pass waits for another sync of the vault, that is what the button tells, over an old error.
  const showsError = indicator.status === "error" && !indicator.waiting;
  const Icon = showsError ? CloudOff : Cloud;
  return (
    <div className="topbar-sync" data-no-drag>
      <button
        type="button"
        className={`topbar-btn topbar-sync-btn${indicator.syncing && !showsError ? " topbar-sync-btn--syncing" : ""}`}
        data-testid="sync-button"
        data-status={indicator.status}
        data-syncing={indicator.syncing ? "true" : undefined}
        data-waiting={indicator.waiting ? "true" : undefined}
        title={syncTooltip(indicator, syncUnlocked)}
        aria-label="Sync"
        style={{ color: syncColour(indicator, syncUnlocked) }}
        onClick={onClick}
      >
        <span className="topbar-sync-icon">
          <Icon size={15} />
          {(pendingConflicts.length > 0 || mergedNotes.length > 0) && <span className="topbar-sync-dot" data-testid="conflict-dot" />}
        </span>
        {badge && (
          <span className="topbar-sync-counts" title={badge.title}>
            {badge.text}
          </span>
        )}
      </button>
      {errorOpen && explained && (
        <SyncErrorPopover
          message={indicator.errorText!}
          instruction={indicator.errorInstruction!}
          detail={indicator.errorDetail}
          onRetry={() => {
            setErrorOpen(false);
            sync.trigger();
          }}
          onOpenSettings={() => {
            setErrorOpen(false);
            navigate("settings");
          }}
          onClose={() => setErrorOpen(false)}
        />
      )}
      {passphraseOpen && (
        <PassphrasePopover form={form} onChange={setForm} onUnlock={() => void unlock()} onClose={() => setPassphraseOpen(false)} />
      )}
      {conflictListOpen && (pendingConflicts.length > 0 || mergedNotes.length > 0) && (
        <ConflictListPopover
          conflicts={pendingConflicts}
          merged={mergedNotes}
          labelOf={labelOf}
          notice={conflictNotice}
          onOpenMerged={(path) => {
            const target = mergedNoteTarget(path, vault, noteFiles);
            setConflictListOpen(false);
            navigate(target.view, target.note);
          }}
          resolving={resolving}
          onResolve={(conflict, keepMine) => void resolve(conflict, keepMine)}
          onViewAll={() => navigate("conflicts")}
          onClose={() => setConflictListOpen(false)}
        />
      )}
      {conflictNotice && !(conflictListOpen && (pendingConflicts.length > 0 || mergedNotes.length > 0)) && (
        <span className="topbar-keychain-notice topbar-conflict-gone velmora-fade" data-testid="conflict-gone-notice" title={conflictNotice}>
          Already resolved elsewhere · list refreshed
        </span>
      )}
      {keychainNotice && (
        <span className="topbar-keychain-notice velmora-fade" data-testid="keychain-notice">
          Unlocked from keychain
        </span>
      )}
    </div>
  );
}
