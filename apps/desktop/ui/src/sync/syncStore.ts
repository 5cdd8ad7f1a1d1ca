// The sync store: everything the interface knows of background sync, in one place outside React. It holds whether
// this interface believes the host has the sync key, what the indicator shows, the conflict copies waiting for the
// user and the notes merged with both versions inside. It is the one listener of `sync-poll-status`, `sync-activity`
// and `sync-keychain-status`; views read it through `useSync` and change it only through its actions. After a pass
// that brought files down, deleted or conflicted, it asks the vault store to reload.

import { errorText } from "../bridge/channel";
import {
  type GcResult,
  type ResetResult,
  forgetKeychainKey,
  gcBlobs,
  normPath,
  onSyncActivity,
  onSyncKeychainStatus,
  onSyncPollStatus,
  receivePairing,
  resetSyncCloud,
  triggerSync,
  tryAutoUnlock,
  unlockSync,
} from "../bridge/hostBridge";
import type { SyncActivity, SyncPollStatus, SyncResult } from "../bridge/hostCommands";
import { clock } from "../clock/clock";
import { compareText, isSafeRelativePath } from "../vault/io/paths";
import type { ConflictRecord, VaultHost } from "../vault/io/vaultIO";
import { type SyncErrorHelp, locksSync, meansNotConfigured } from "./friendlySyncError";
import { createMergedNoteScan } from "./mergedNotes";
import {
  INITIAL_SYNC_INDICATOR,
  SUCCESS_SHOW_MS,
  type SyncIndicatorState,
  afterError,
  afterRecovery,
  afterSuccess,
  newConflicts,
  passChanged,
  withSyncing,
  withWaiting,
} from "./syncIndicator";

/** How long "Unlocked from keychain" shows after an auto-unlock. */
export const KEYCHAIN_NOTICE_MS = 2_000;

/** What the sync store needs of the open vault (the vault store gives it). */
export interface SyncedVault {
  /** The vault's files; their writes keep order with the vault store's own writes of the same file. */
  readonly files: Pick<
    VaultHost,
    "copyFile" | "deleteFile" | "exists" | "scanConflictFiles" | "listDirWithTimes" | "modifiedTime" | "readFile" | "readTextFiles"
  >;
  /** Whether the first load has put the vault in memory. */
  loaded(): boolean;
  /** Calls `listener` after every load of the vault (the first and each reload) until the returned function is called. */
  onLoaded(listener: () => void): () => void;
  /** Reads the vault again; rejects when reading fails. */
  reload(): Promise<void>;
  navigate(view: string): void;
}

export interface SyncState {
  /** Whether this interface believes the host holds the sync key. Steers the interface only. */
  unlocked: boolean;
  indicator: SyncIndicatorState;
  /** "Unlocked from keychain" is due. */
  keychainNotice: boolean;
  /** The quick list of conflicts under the sync button is open (it shows only while something is pending). */
  conflictListOpen: boolean;
  /** Conflict copies waiting for the user, in the order they were found. */
  pendingConflicts: ConflictRecord[];
  /** Vault-relative paths of the notes sync merged with both versions inside (a clash block), sorted. */
  mergedNotes: string[];
}

/** How a resolution ended: settled here, or the copy was gone already (settled elsewhere), so it left the list. */
export type ConflictOutcome = "resolved" | "gone";

export interface SyncActions {
  /** `unlock_sync`; rejects with the host's text. */
  unlock(passphrase: string, remember: boolean): Promise<void>;
  /** Forgets the remembered key (`forget_keychain_key`, which also stops background sync); rejects with the host's text. */
  lock(): Promise<void>;
  /** Receives another device's sync settings and key (`receive_pairing`); rejects with the host's text. */
  pair(ip: string, port: number, token: string, passphrase: string): Promise<void>;
  /** `try_auto_unlock`: the outcome arrives as `sync-keychain-status`; failures are of no interest. */
  autoUnlock(): void;
  /** Wakes the poller for a pass at once; the outcome shows only through later events. */
  trigger(): void;
  /** Removes unreferenced objects from the bucket (`gc_blobs`); success shows that sync works again. */
  cleanUp(): Promise<GcResult>;
  /** Empties the bucket and uploads the vault again (`reset_sync_cloud`); success shows that sync works again. */
  resetCloud(): Promise<ResetResult>;
  /**
   * Settles one conflict copy: keep mine deletes the copy; keep theirs copies the copy's bytes over the original,
   * then deletes the copy. Then the copy leaves the pending list and a pass is requested. A copy that is gone
   * already (settled on another device, whose pass removed it here) leaves the list with nothing done: "gone". A
   * failing step otherwise rejects and leaves the list as it was; a path that would leave the vault is refused.
   */
  resolveConflict(record: ConflictRecord, keepMine: boolean): Promise<ConflictOutcome>;
  /** Looks at the pending copies on disk; those that are gone leave the list, and are answered. Never rejects. */
  refreshConflicts(): Promise<ConflictRecord[]>;
  /** Empties the pending list; passes do not offer these copies again until the interface is reloaded. */
  dismissAll(): void;
  setConflictListOpen(open: boolean): void;
}

export interface SyncStore {
  readonly actions: SyncActions;
  getState(): SyncState;
  subscribe(listener: () => void): () => void;
  /** Starts listening to the host's sync events and to the vault's loads. */
  start(): void;
  /** Stops listening and clears the timers. */
  stop(): void;
}

export interface SyncStoreOptions {
  vaultPath: string;
  vault: SyncedVault;
}

/** The text of the last pass that failed, while passes fail; null once one succeeded or sync was shown to work. */
export function lastFailure(state: SyncState): string | null {
  return state.indicator.status === "error" ? (state.indicator.errorDetail ?? "") : null;
}

/** The indicator's message and instruction for `lastFailure` (a failed pass's, or a pass's held paths'). */
export function lastFailureHelp(state: SyncState): SyncErrorHelp | null {
  const { status, errorText, errorInstruction } = state.indicator;
  return status === "error" && errorText !== null ? { message: errorText, instruction: errorInstruction } : null;
}

/** Whether what `lastFailure` tells is the paths a pass held (the pass itself completed), not a failed pass. */
export function lastPassHeldPaths(state: SyncState): boolean {
  return state.indicator.status === "error" && state.indicator.held;
}

const EMPTY_RESULT: SyncResult = { uploaded: 0, downloaded: 0, conflicts: [], deleted_local: 0, deleted_remote: 0 };

/** Whether a pass changed files of the vault, so that memory must be read again. */
function changedFiles(result: SyncResult): boolean {
  return result.downloaded > 0 || result.deleted_local > 0 || result.deleted_remote > 0 || result.conflicts.length > 0;
}

/** Listens to a host event; outside the host (or when the bridge refuses) nothing is heard. */
function listenSafely(listen: () => () => void): () => void {
  try {
    return listen();
  } catch (e) {
    console.warn("sync events are not available:", e);
    return () => undefined;
  }
}

function initialState(): SyncState {
  return {
    unlocked: false,
    indicator: INITIAL_SYNC_INDICATOR,
    keychainNotice: false,
    conflictListOpen: false,
    pendingConflicts: [],
    mergedNotes: [],
  };
}

export function createSyncStore({ vaultPath, vault }: SyncStoreOptions): SyncStore {
  const listeners = new Set<() => void>();
  let state = initialState();

  const dismissed = new Set<string>();
  // Bumped whenever copies are resolved or dismissed: a look for copies that began before finds a stale picture.
  let conflictEpoch = 0;
  const scanMergedNotes = createMergedNoteScan(vault.files, vaultPath);
  // Merged notes are looked for once a pass was reported (only a pass makes them), then after every reload too.
  let mergedNotesWatched = false;
  let mergedLook: Promise<void> | null = null;
  let mergedLookAgain = false;

  let running = false;
  let stops: (() => void)[] = [];
  let successTimer: ReturnType<typeof setTimeout> | null = null;
  let noticeTimer: ReturnType<typeof setTimeout> | null = null;

  function set(patch: Partial<SyncState>) {
    const next = { ...state, ...patch };
    // The list closes by itself once nothing is pending.
    if (next.conflictListOpen && next.pendingConflicts.length === 0 && next.mergedNotes.length === 0) next.conflictListOpen = false;
    state = next;
    for (const listener of [...listeners]) listener();
  }

  function clearSuccessTimer() {
    if (successTimer !== null) clearTimeout(successTimer);
    successTimer = null;
  }

  function showSyncing(running: boolean) {
    const indicator = withSyncing(state.indicator, running);
    if (indicator !== state.indicator) set({ indicator });
  }

  function showWaiting() {
    const indicator = withWaiting(state.indicator);
    if (indicator !== state.indicator) set({ indicator });
  }

  /** Sync locked: no background work runs any more, whatever was last heard of it. */
  function locked() {
    set({ unlocked: false, indicator: withSyncing(state.indicator, false) });
  }

  // ---- the host's events

  function onPass(event: SyncPollStatus) {
    // A pass writes its merges before it reports, whatever else it did; and it may have removed copies settled on
    // another device.
    mergedNotesWatched = true;
    lookForMergedNotes();
    void dropGoneConflicts();
    clearSuccessTimer();
    if (event.status === "success") {
      const result = { ...EMPTY_RESULT, ...event.result, conflicts: event.result?.conflicts ?? [] };
      const patch: Partial<SyncState> = { indicator: afterSuccess(state.indicator, result, clock.now()) };
      const added = newConflicts(result.conflicts, state.pendingConflicts, (copy) => dismissed.has(copy));
      if (added.length > 0) {
        patch.pendingConflicts = [...state.pendingConflicts, ...added];
        patch.conflictListOpen = true;
      }
      set(patch);
      if (passChanged(result)) {
        successTimer = setTimeout(() => {
          successTimer = null;
          if (state.indicator.status === "success") set({ indicator: { ...state.indicator, status: "idle" } });
        }, SUCCESS_SHOW_MS);
      }
      if (changedFiles(result)) vault.reload().catch((e) => console.error("Sync-triggered vault reload failed:", e));
      return;
    }
    const error = String(event.error ?? "");
    set({ indicator: afterError(state.indicator, error) });
    // Settings is where the bucket is set up; before the first load there is no view to leave yet.
    if (meansNotConfigured(error) && vault.loaded()) vault.navigate("settings");
    // The key in the host cannot open the vault: the next click on the sync button asks for the passphrase.
    if (locksSync(error)) locked();
  }

  // A check or a pass shows as running from the moment it starts, never "Synced" while the bucket is being asked;
  // the indicator's own look keeps the quick checks of every few seconds from flickering.
  function onActivity(event: SyncActivity | null) {
    const status = event?.status;
    if (status === "checking" || status === "syncing") showSyncing(true);
    else if (status === "waiting") showWaiting();
    else if (status === "idle") showSyncing(false);
  }

  function onKeychain(event: { status: string } | null) {
    if (event?.status !== "unlocked") return;
    set({ unlocked: true, keychainNotice: true });
    if (noticeTimer !== null) clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => {
      noticeTimer = null;
      set({ keychainNotice: false });
    }, KEYCHAIN_NOTICE_MS);
  }

  // ---- conflict copies and merged notes found on disk

  /** Adds the copies on disk that are neither pending nor dismissed to the pending list, sorted by path. */
  function addConflictsFound() {
    const epoch = conflictEpoch;
    vault.files.scanConflictFiles(vaultPath).then(
      (found) => {
        if (!running || found.length === 0 || epoch !== conflictEpoch) return;
        const known = new Set(state.pendingConflicts.map((c) => c.copy));
        // The walk follows the host's listing order, which differs between machines: sort by path.
        const added = found.filter((c) => !known.has(c.copy) && !dismissed.has(c.copy)).sort((a, b) => compareText(a.copy, b.copy));
        if (added.length > 0) set({ pendingConflicts: [...state.pendingConflicts, ...added] });
      },
      () => undefined,
    );
  }

  /** Looks for notes with both versions inside; one look at a time, a request meanwhile runs one more after it. */
  function lookForMergedNotes() {
    if (mergedLook) {
      mergedLookAgain = true;
      return;
    }
    mergedLook = (async () => {
      try {
        do {
          mergedLookAgain = false;
          const merged = await scanMergedNotes();
          if (!running) return;
          if (merged.join("\n") === state.mergedNotes.join("\n")) continue;
          // A note newly found merged opens the list, as a new conflict copy does.
          const isNew = merged.some((path) => !state.mergedNotes.includes(path));
          set({ mergedNotes: merged, ...(isNew ? { conflictListOpen: true } : {}) });
        } while (mergedLookAgain && running);
      } catch (e) {
        console.error("Looking for merged notes failed:", e);
      } finally {
        mergedLook = null;
      }
    })();
  }

  /** The vault path of a vault-relative file. */
  function vaultFile(relative: string): string {
    return `${normPath(vaultPath)}/${relative}`;
  }

  /**
   * Drops the pending copies that are gone from disk (settled on another device, whose resolution a pass brought
   * here, or removed by hand) and answers them. A copy whose presence cannot be told stays.
   */
  async function dropGoneConflicts(): Promise<ConflictRecord[]> {
    const epoch = conflictEpoch;
    const checked = state.pendingConflicts.filter((c) => isSafeRelativePath(c.copy));
    if (checked.length === 0) return [];
    const present = await Promise.all(checked.map((c) => vault.files.exists(vaultFile(c.copy)).catch(() => true)));
    // A resolution or dismissal meanwhile changed the list: the next look decides.
    if (!running || epoch !== conflictEpoch) return [];
    const gone = checked.filter((_, i) => !present[i]);
    if (gone.length === 0) return [];
    const goneCopies = new Set(gone.map((c) => c.copy));
    conflictEpoch++;
    set({ pendingConflicts: state.pendingConflicts.filter((c) => !goneCopies.has(c.copy)) });
    return gone;
  }

  /** Copies and merged notes may have come with the files of a load, and copies may have gone. */
  function afterVaultLoad() {
    if (!running) return;
    // The look for new copies comes after the one for gone copies, which would make it stale.
    void dropGoneConflicts().then(addConflictsFound);
    if (mergedNotesWatched) lookForMergedNotes();
  }

  // ---- actions

  function unlocked() {
    set({ unlocked: true });
  }

  /** Runs a host call and rejects with the host's text unchanged. */
  async function call<T>(run: () => Promise<T>): Promise<T> {
    try {
      return await run();
    } catch (e) {
      throw errorText(e);
    }
  }

  /** Something other than a pass (a clean-up, a cloud reset) showed that sync works: the error shown goes. */
  function recovered() {
    set({ indicator: afterRecovery(state.indicator) });
  }

  const actions: SyncActions = {
    async unlock(passphrase, remember) {
      await call(() => unlockSync(vaultPath, passphrase, remember));
      unlocked();
    },

    async lock() {
      await call(() => forgetKeychainKey(vaultPath));
      locked();
    },

    async pair(ip, port, token, passphrase) {
      await call(() => receivePairing(vaultPath, ip, port, token, passphrase));
      unlocked();
    },

    autoUnlock() {
      tryAutoUnlock(vaultPath).catch(() => undefined);
    },

    trigger() {
      triggerSync().catch(() => undefined);
    },

    async cleanUp() {
      const result = await call(() => gcBlobs(vaultPath));
      recovered();
      return result;
    },

    async resetCloud() {
      const result = await call(() => resetSyncCloud(vaultPath));
      recovered();
      return result;
    },

    async resolveConflict(record, keepMine) {
      if (!isSafeRelativePath(record.original) || !isSafeRelativePath(record.copy)) {
        throw new Error(`Conflict path outside the vault refused: ${JSON.stringify(record)}`);
      }
      const copy = vaultFile(record.copy);
      try {
        if (!keepMine) await vault.files.copyFile(copy, vaultFile(record.original));
        await vault.files.deleteFile(copy);
      } catch (e) {
        // Settled elsewhere already: there is nothing left to do here, and nothing was changed.
        if ((await vault.files.exists(copy).catch(() => true)) === false) {
          dismissed.delete(record.copy);
          conflictEpoch++;
          set({ pendingConflicts: state.pendingConflicts.filter((c) => c.copy !== record.copy) });
          // Others settled along with it leave the list too.
          void dropGoneConflicts();
          return "gone";
        }
        throw e;
      }
      dismissed.delete(record.copy);
      conflictEpoch++;
      set({ pendingConflicts: state.pendingConflicts.filter((c) => c.copy !== record.copy) });
      actions.trigger();
      return "resolved";
    },

    refreshConflicts: () => dropGoneConflicts(),

    dismissAll() {
      for (const conflict of state.pendingConflicts) dismissed.add(conflict.copy);
      conflictEpoch++;
      set({ pendingConflicts: [] });
    },

    setConflictListOpen(open) {
      set({ conflictListOpen: open });
    },
  };

  return {
    actions,
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    start() {
      if (running) return;
      running = true;
      stops = [
        listenSafely(() => onSyncPollStatus(onPass)),
        listenSafely(() => onSyncActivity(onActivity)),
        listenSafely(() => onSyncKeychainStatus(onKeychain)),
        vault.onLoaded(afterVaultLoad),
      ];
      // A vault loaded before the store started (its own first load would have looked).
      if (vault.loaded()) afterVaultLoad();
    },
    stop() {
      if (!running) return;
      running = false;
      for (const stopOne of stops) stopOne();
      stops = [];
      clearSuccessTimer();
      if (noticeTimer !== null) clearTimeout(noticeTimer);
      noticeTimer = null;
    },
  };
}
