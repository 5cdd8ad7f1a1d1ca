// The vault store: the whole open vault in memory, kept together with the disk by reloading (change poll, date
// change, and the sync store after a pass that changed files), normalised on load and on a timer, with navigation and
// the write-error bar. It lives outside React so its actions can be driven and tested without rendering;
// `VaultProvider` exposes it through `useVault`.

import { boundedText } from "../../bridge/boundedText";
import { randomId } from "../io/ids";
import type { PreferenceStore, VaultHost } from "../io/vaultIO";
import { DAILY_LOG_RETENTION_KEY, dailyLogRetentionDays } from "../../prefs/localPrefs";
import { deleteFeed } from "../formats/kinds/feed";
import { writeProject } from "../formats/kinds/project";
import { kindsOpenedIn } from "../formats/noteKinds";
import { emptySnapshot, type ContentSnapshot } from "../state/contentFiles";
import { deleteOldDailyLogs } from "../state/dailyLogs";
import { todayIso } from "../state/dates";
import { archiveDailySnapshot, freshDay } from "../state/dayRollover";
import { readVault, VaultLoadCache, type LoadedVault, type LoadReuse } from "../state/readVault";
import { STATE_FILES, writeToday, writeWorkspace, type DayRecord, type Workspace } from "../state/stateFiles";
import { emptyVault, type Vault } from "../state/vaultModel";
import { filesUnchanged, takeFingerprintWithFiles, type Fingerprint } from "./fingerprint";
import { findNoteById } from "./findNote";
import { deleteTolerant, type StoreKernel } from "./kernel";
import { normaliseVault } from "./normalise";
import { createUnreadableWarnings } from "./unreadableWarnings";
import { sameUnreadable } from "../formats/unreadableFiles";
import { type OrderedVaultHost, orderWrites } from "./orderedWrites";
import { guardReadOnlyFiles, ReadOnlyFileError } from "./readOnlyFiles";
import { NoteFiles } from "../formats/noteFiles";
import {
  NAV_STACK_LIMIT,
  POLL_INTERVAL_MS,
  RENORMALISE_INTERVAL_MS,
  RENORMALISE_MAX_DELAY_MS,
  RETRY_FAILED,
  SAVE_FAILED,
  type ActiveNote,
  type GateResult,
  type ModalId,
  type NavEntry,
  type VaultStoreState,
} from "./storeTypes";
import { createVaultActions, type VaultActions } from "./actions/index";
import { archiveRecordOf, writeArchiveRecord } from "./actions/itemFiles";
import { clock } from "../../clock/clock";

export interface VaultStoreOptions {
  vaultPath: string;
  host: VaultHost;
  /** Local storage; null when it cannot be reached. */
  preferences?: PreferenceStore | null;
  /** Uniform in [0, 1), for the first re-normalisation delay. */
  random?: () => number;
  newId?: () => string;
  /**
   * Makes a view ready to be drawn (fetches its code). Opening asks for the start view as soon as the workspace is
   * read and ends loading only once it is ready, so the first thing drawn after the vault is that view itself.
   */
  prepareView?: (view: string) => Promise<unknown>;
}

export interface VaultStoreApi {
  setNavGuard(message: string | null): void;
  navigate(view: string, note?: ActiveNote | null): void;
  proceedNavigation(): void;
  cancelNavigation(): void;
  navBack(): void;
  navForward(): void;
  setSidebarOpen(open: boolean): void;
  setModal(modal: ModalId | null): void;
  setNoteGateResult(result: GateResult | null): void;
  setWeeklyReviewDismissed(value: boolean): void;
  setRevisitDismissed(value: boolean): void;
  setSprintDismissed(value: ReadonlySet<string>): void;
  setCalNudgeDismissed(value: ReadonlySet<string>): void;
  clearWriteError(): void;
  retryLastWrite(): Promise<void>;
}

export interface VaultStore extends VaultStoreApi {
  readonly actions: VaultActions & VaultStoreApi;
  getState(): VaultStoreState;
  subscribe(listener: () => void): () => void;
  /** The vault's files, writes ordered per path: others who write vault files go through it to keep that order. */
  readonly files: OrderedVaultHost;
  /** Calls `listener` after every load put a vault in memory (the first and each reload), until the returned function is called. */
  onLoaded(listener: () => void): () => void;
  /** Opens the vault: first load, change poll, and after the load the re-normalisation timer. */
  start(): void;
  /** Stops polling and timers; a load still running is ignored when it ends. */
  stop(): void;
  /** Reads the vault again once pending writes settled, and normalises it. Rejects when reading fails. */
  reload(): Promise<void>;
  /** Normalises the vault in memory (as the hourly timer does). */
  normalise(): void;
}

const LOAD_RETRIES = 5;

/** The page's performance clock, or null where there is none. */
function timelineNow(): number | null {
  return typeof performance !== "undefined" && typeof performance.now === "function" ? performance.now() : null;
}

const POLL_MEASURE = "velmora-poll";
const POLL_MEASURES_KEPT = 50;

/**
 * Puts one change-poll cycle on the page's performance timeline as "velmora-poll" (detail: whether it reloaded),
 * from its start until the views drew what it changed, for the benchmarks. Only the latest few are kept.
 */
function recordPollCycle(started: number | null, reloaded: boolean): void {
  if (started === null || typeof performance.measure !== "function") return;
  // React draws an update of the store before the next task: the cycle ends with the one after it.
  setTimeout(() => {
    try {
      if (performance.getEntriesByName(POLL_MEASURE).length >= POLL_MEASURES_KEPT) performance.clearMeasures(POLL_MEASURE);
      performance.measure(POLL_MEASURE, { start: started, end: performance.now(), detail: { reloaded } });
    } catch {
      // A timeline that refuses the entry: the benchmark simply finds none.
    }
  }, 0);
}

function initialState(vaultPath: string): VaultStoreState {
  return {
    vault: emptyVault(),
    noteFiles: new NoteFiles(vaultPath),
    activeView: "command",
    activeNote: null,
    sidebarOpen: true,
    modal: null,
    noteGateResult: null,
    loading: true,
    loadError: null,
    writeError: null,
    canRetryWrite: false,
    navBlock: null,
    backStack: [],
    forwardStack: [],
    unreadableFiles: [],
    weeklyReviewDismissed: false,
    revisitDismissed: false,
    sprintDismissed: new Set(),
    calNudgeDismissed: new Set(),
  };
}

function errorMessage(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

/** The view a vault opens on: the workspace's last view, else the command center. */
function startView(workspace: Workspace): string {
  return typeof workspace.activeView === "string" && workspace.activeView ? workspace.activeView : "command";
}

/** The kind of a note a workspace or a navigation entry names. */
/** The kind of the item a view opens, when the view opens items of one kind only (the idea editor opens two). */
function kindOfView(view: string): string | null {
  const kinds = kindsOpenedIn(view);
  return kinds.length === 1 ? kinds[0] : null;
}

function readRetention(preferences: PreferenceStore | null | undefined): number {
  let raw: string | null = null;
  try {
    raw = preferences ? preferences.getItem(DAILY_LOG_RETENTION_KEY) : null;
  } catch {
    return 30;
  }
  return dailyLogRetentionDays(raw);
}

/** A poll cycle's fingerprint, with the count of the store's writes started before it was taken. */
interface PolledPrint {
  print: Fingerprint;
  writesBefore: number;
}

/** What a reload may take over from the load before, as long as the store has started no write since the print. */
interface PolledReuse {
  load: LoadReuse;
  writesBefore: number;
}

export function createVaultStore(options: VaultStoreOptions): VaultStore {
  const { vaultPath } = options;
  // Notes read only in part (too large to take in whole): never written or removed. The writers name a note's own
  // file (`NoteFiles`), so the guard sees a large note filed under another name too.
  let readOnlyFiles: ReadonlySet<string> = new Set();
  const io = guardReadOnlyFiles(orderWrites(options.host), () => readOnlyFiles);
  // What each load kept of every file, so the next one reads and parses only what changed.
  const loadCache = new VaultLoadCache();
  const random = options.random ?? Math.random;
  const newId = options.newId ?? randomId;
  const listeners = new Set<() => void>();
  const loadedListeners = new Set<() => void>();
  let state = initialState(vaultPath);

  // Memory that is not drawn: it changes nothing on screen.
  let guardMessage: string | null = null;
  let lastDaySeen = todayIso();
  let dayDate = todayIso();
  let fingerprint: string | null = null;
  // The fingerprint taken before the last load that read the vault began (null when none was): a watched file whose
  // entry is still the same has not changed since that load read it.
  let printBeforeLoad: Fingerprint | null = null;
  let contentSnapshot: ContentSnapshot = emptySnapshot();
  let writesStarted = 0;
  let busy = 0;
  let quietWaiters: (() => void)[] = [];
  const failedWrites = new Map<string, { context: string; retry: () => Promise<void> }>();
  const archivedFeedIds = new Set<string>();
  const warnUnreadable = createUnreadableWarnings();

  // One running session per start(); stop() ends it.
  let session: {
    active: boolean;
    timeouts: ReturnType<typeof setTimeout>[];
    intervals: ReturnType<typeof setInterval>[];
  } | null = null;
  let polling = false;
  let reloading: Promise<void> | null = null;
  let reloadAgain = false;
  // A reload found no quiet moment to read in: the next poll cycle reloads whatever the fingerprint says.
  let reloadOwed = false;

  function set(patch: Partial<VaultStoreState>) {
    state = { ...state, ...patch };
    for (const listener of [...listeners]) listener();
  }

  // ---- background writes and the write-error bar

  function settleWrite() {
    busy--;
    if (busy === 0) {
      const waiters = quietWaiters;
      quietWaiters = [];
      for (const wake of waiters) wake();
    }
  }

  /** Resolves once no background write of the store is running or queued. */
  async function whenQuiet(): Promise<void> {
    while (busy > 0 || io.pending > 0) {
      if (busy > 0) await new Promise<void>((resolve) => quietWaiters.push(resolve));
      else await io.whenIdle();
    }
  }

  function persist(key: string, context: string, run: () => Promise<void>, retry?: () => Promise<void>): Promise<boolean> {
    writesStarted++;
    busy++;
    let started: Promise<void>;
    try {
      started = run();
    } catch (e) {
      started = Promise.reject(e);
    }
    return started.finally(settleWrite).then(
      () => {
        // A later success of the same item leaves nothing of it to retry.
        if (failedWrites.delete(key) && failedWrites.size === 0 && state.canRetryWrite) set({ canRetryWrite: false });
        return true;
      },
      (e) => {
        console.error(context, e);
        if (e instanceof ReadOnlyFileError) {
          // Nothing to retry: the file stays as it is, and the bar says why.
          set({ writeError: e.message, canRetryWrite: failedWrites.size > 0 });
          return false;
        }
        failedWrites.set(key, { context, retry: retry ?? run });
        set({ writeError: SAVE_FAILED, canRetryWrite: true });
        return false;
      },
    );
  }

  function clearWriteError() {
    failedWrites.clear();
    set({ writeError: null, canRetryWrite: false });
  }

  async function retryLastWrite() {
    if (failedWrites.size === 0 || !state.canRetryWrite) return;
    const jobs = [...failedWrites.entries()];
    let failed = false;
    for (const [key, job] of jobs) {
      writesStarted++;
      busy++;
      try {
        await job.retry();
        failedWrites.delete(key);
      } catch (e) {
        failed = true;
        console.error("Retry write failed:", e);
      } finally {
        settleWrite();
      }
    }
    if (failed) set({ writeError: RETRY_FAILED, canRetryWrite: true });
    else set({ writeError: null, canRetryWrite: false });
  }

  // ---- navigation

  function writeCurrentWorkspace() {
    const run = () => {
      const { activeView, activeNote, sidebarOpen } = state;
      const type = activeNote
        ? typeof activeNote.type === "string"
          ? activeNote.type
          : activeView === "project" || activeView === "area"
            ? activeView
            : null
        : null;
      return writeWorkspace(io, vaultPath, { activeView, activeNoteId: activeNote?.id ?? null, activeNoteType: type, sidebarOpen });
    };
    void persist("workspace", "Failed to persist workspace", run);
  }

  function show(view: string, note: ActiveNote | null, patch: Partial<VaultStoreState> = {}) {
    set({ ...patch, activeView: view, activeNote: note, ...(view !== "editor" ? { noteGateResult: null } : {}) });
    writeCurrentWorkspace();
  }

  function navigate(view: string, note?: ActiveNote | null) {
    if (guardMessage !== null) {
      set({ navBlock: { view, note: note ?? null, message: guardMessage } });
      return;
    }
    const target = note ?? null;
    const same = view === state.activeView && target?.id === state.activeNote?.id;
    const patch: Partial<VaultStoreState> = {};
    if (!same) {
      patch.backStack = [...state.backStack, { view: state.activeView, note: state.activeNote }].slice(-NAV_STACK_LIMIT);
      patch.forwardStack = [];
    }
    show(view, target, patch);
  }

  function navBack() {
    const back = state.backStack;
    if (back.length === 0) return;
    const entry = back[back.length - 1];
    const current: NavEntry = { view: state.activeView, note: state.activeNote };
    show(entry.view, entry.note, {
      backStack: back.slice(0, -1),
      forwardStack: [current, ...state.forwardStack].slice(0, NAV_STACK_LIMIT),
    });
  }

  function navForward() {
    const forward = state.forwardStack;
    if (forward.length === 0) return;
    const entry = forward[0];
    const current: NavEntry = { view: state.activeView, note: state.activeNote };
    show(entry.view, entry.note, {
      forwardStack: forward.slice(1),
      backStack: [...state.backStack, current].slice(-NAV_STACK_LIMIT),
    });
  }

  // ---- the day record

  function currentDay(): DayRecord {
    const today = todayIso();
    if (today === dayDate) return state.vault.today;
    // A day action in the first seconds after UTC midnight, before the poll noticed: roll the day over first.
    const previous = { ...state.vault.today, date: dayDate };
    archiveDailySnapshot(io, vaultPath, previous).catch((e) => console.error("Daily archive failed:", e));
    const day = freshDay(previous);
    dayDate = today;
    set({ vault: { ...state.vault, today: day } });
    return day;
  }

  function saveDay(day: DayRecord, context: string) {
    set({ vault: { ...state.vault, today: day } });
    void persist("today", context, () => writeToday(io, vaultPath, state.vault.today));
  }

  // ---- normalisation

  function normaliseInto(vault: Vault): Vault {
    const now = clock.now();
    const today = todayIso(now);
    const result = normaliseVault(vault, today, now, archivedFeedIds);
    for (const item of result.toArchive) {
      const record = archiveRecordOf("feed", item, today);
      // The id counts as archived only once its record is on disk: a later reload deletes the feed file of an
      // archived id without archiving it again, so marking it early would lose the capture when the write fails.
      const archive = async () => {
        await writeArchiveRecord(io, state.noteFiles, record);
        archivedFeedIds.add(item.id);
      };
      const removeFeedFile = () => deleteFeed(io, state.noteFiles, item.id).catch(() => undefined);
      void persist(`archive:feed:${item.id}`, "Failed to auto-archive stale feed", archive, async () => {
        await archive();
        await removeFeedFile();
      }).then((ok) => (ok ? removeFeedFile() : undefined));
    }
    for (const item of result.toDeleteOnly) {
      archivedFeedIds.add(item.id);
      void deleteTolerant(() => deleteFeed(io, state.noteFiles, item.id)).catch(() => undefined);
    }
    for (const project of result.healthChanged) {
      void persist(`project:${project.id}`, "Failed to update project health", () =>
        writeProject(io, state.noteFiles, state.vault.projects.find((p) => p.id === project.id) ?? project),
      );
    }
    return result.vault;
  }

  function applyVault(vault: Vault, extra: Partial<VaultStoreState> = {}) {
    const normalised = normaliseInto(vault);
    const patch: Partial<VaultStoreState> = { ...extra, vault: normalised };
    const note = state.activeNote;
    // A note the user has not saved yet stays as memory holds it: a converted capture's file is written before its
    // editor has mounted and set its guard, and the file's copy would take away the new note's Save and guard.
    const neverSaved = note?.isNew === true;
    if (note && note.id && typeof note.type === "string" && guardMessage === null && !neverSaved) {
      const fresh = findNoteById(normalised, note.id, note.type);
      if (fresh && JSON.stringify(fresh) !== JSON.stringify(note)) patch.activeNote = fresh;
    }
    set(patch);
  }

  function applyLoaded(loaded: LoadedVault) {
    contentSnapshot = loaded.contentSnapshot;
    readOnlyFiles = new Set(loaded.partialFiles);
    // In place before the normalisation below starts its writes, which go to the files it names; drawn with the
    // vault. An equal placing keeps the one views hold.
    if (!state.noteFiles.equals(loaded.noteFiles)) state = { ...state, noteFiles: loaded.noteFiles };
    dayDate = todayIso();
    warnUnreadable(loaded.unreadable);
    const same = sameUnreadable(state.unreadableFiles, loaded.unreadable);
    applyVault(loaded.vault, same ? {} : { unreadableFiles: loaded.unreadable });
    for (const listener of [...loadedListeners]) listener();
  }

  // ---- reloads

  /**
   * The vault read while none of the store's writes ran; null when a write started during every attempt. Such a
   * read may miss a write that memory already holds, so applying it would take the user's latest changes back.
   */
  async function readWhenQuiet(reuse?: PolledReuse): Promise<LoadedVault | null> {
    for (let attempt = 0; attempt < LOAD_RETRIES; attempt++) {
      await whenQuiet();
      const before = writesStarted;
      // A write of the store's own since the fingerprint was taken may have changed a file it shows unchanged.
      const usable = reuse && reuse.writesBefore === before ? reuse.load : undefined;
      const loaded = await readVault(io, vaultPath, undefined, loadCache, undefined, usable);
      // A write started while the files were read may be missing from what was read: read again.
      if (writesStarted === before && busy === 0 && io.pending === 0) return loaded;
    }
    return null;
  }

  /**
   * Reads the vault again and applies it. With `polled`, a fingerprint taken before this reload began (a poll
   * cycle's), the state files it shows unchanged since the last load are not read again, unless the store wrote
   * meanwhile: a reload after one note changed reads that note (and the listings that show it).
   */
  function reload(polled?: PolledPrint): Promise<void> {
    if (reloading) {
      reloadAgain = true;
      return reloading;
    }
    // While the vault opens nothing is reloaded, but the open's read may already have passed what changed: the
    // first cycle after it reloads. (Answered here, not inside the run below: a run that ended before its first
    // wait would clear `reloading` before it was set, and every later reload would wait on that ended run.)
    if (state.loading) {
      reloadOwed = true;
      return Promise.resolve();
    }
    const current = session;
    reloading = (async () => {
      let taken = polled;
      try {
        do {
          reloadAgain = false;
          if (state.loading) {
            reloadOwed = true;
            return;
          }
          // The workspace and the settings are read when the vault opens; a reload has no use for them.
          const reuse: PolledReuse | undefined =
            taken && printBeforeLoad
              ? {
                  load: { stateFiles: new Set([...filesUnchanged(printBeforeLoad, taken.print), STATE_FILES.workspace, STATE_FILES.settings]) },
                  writesBefore: taken.writesBefore,
                }
              : undefined;
          const loaded = await readWhenQuiet(reuse);
          if (current !== session || !current?.active) return;
          reloadOwed = loaded === null;
          if (loaded) {
            printBeforeLoad = taken?.print ?? null;
            applyLoaded(loaded);
          }
          // A reload asked for meanwhile has no fingerprint of its own: it reads everything.
          taken = undefined;
        } while (reloadAgain);
      } finally {
        reloading = null;
      }
    })();
    return reloading;
  }

  // ---- opening and the timers

  async function open(current: NonNullable<typeof session>) {
    // The fingerprint the first poll cycle after the open compares with, taken before anything is read: a change
    // made from here on is either read by the open or seen by that cycle, so nothing is polled while the vault
    // opens (no walk beside the open's, and no reload of everything just after it).
    try {
      const print = await takeFingerprintWithFiles(io, vaultPath);
      fingerprint = print.text;
      printBeforeLoad = print;
    } catch {
      fingerprint = null;
      printBeforeLoad = null;
    }
    if (!current.active) return;
    let loaded: LoadedVault;
    let viewReady: Promise<unknown> = Promise.resolve();
    const prepareStartView = (workspace: Workspace) => {
      // A view that cannot be made ready is drawn as it can (its own error or fallback shows there).
      if (options.prepareView) viewReady = options.prepareView(startView(workspace)).catch(() => undefined);
    };
    try {
      loaded = await readVault(io, vaultPath, undefined, loadCache, prepareStartView);
    } catch (e) {
      if (!current.active) return;
      console.error("Failed to load vault:", e);
      set({ loadError: boundedText(errorMessage(e)), loading: false });
      return;
    }
    if (!current.active) return;
    applyLoaded(loaded);
    void deleteOldDailyLogs(io, vaultPath, readRetention(options.preferences)).catch(() => undefined);
    const { workspace, settings } = loaded;
    const view = startView(workspace);
    const patch: Partial<VaultStoreState> = { activeView: view, sidebarOpen: workspace.sidebarOpen ?? true };
    if (typeof workspace.activeNoteId === "string" && workspace.activeNoteId) {
      const kind = typeof workspace.activeNoteType === "string" && workspace.activeNoteType ? workspace.activeNoteType : kindOfView(view);
      const note = kind ? findNoteById(state.vault, workspace.activeNoteId, kind) : null;
      if (note) patch.activeNote = note;
    }
    set(patch);
    if (typeof settings.theme === "string") {
      try {
        options.preferences?.setItem("velmora-theme", settings.theme);
      } catch {
        // Local storage refused the write: the theme simply is not remembered.
      }
    }
    await viewReady;
    if (!current.active) return;
    set({ loading: false });
    const first = setTimeout(() => {
      if (!current.active) return;
      normalise();
      current.intervals.push(setInterval(() => current.active && normalise(), RENORMALISE_INTERVAL_MS));
    }, Math.floor(random() * RENORMALISE_MAX_DELAY_MS));
    current.timeouts.push(first);
  }

  async function pollCycle(current: NonNullable<typeof session>) {
    // While the vault opens, its own fingerprint stands: the first cycle after it compares with that one.
    if (polling || !current.active || state.loading) return;
    polling = true;
    const started = timelineNow();
    try {
      const today = todayIso();
      if (today !== lastDaySeen) {
        lastDaySeen = today;
        reload().catch((e) => console.error("Day-boundary reload failed:", e));
        return;
      }
      let next: Fingerprint;
      const writesBefore = writesStarted;
      try {
        next = await takeFingerprintWithFiles(io, vaultPath);
      } catch {
        return;
      }
      if (!current.active) return;
      if (reloadOwed || (fingerprint !== null && next.text !== fingerprint)) {
        reload({ print: next, writesBefore })
          .then(() => recordPollCycle(started, true))
          .catch((e) => console.error("Vault poll reload failed:", e));
      } else {
        recordPollCycle(started, false);
      }
      fingerprint = next.text;
    } finally {
      polling = false;
    }
  }

  function normalise() {
    applyVault(state.vault);
  }

  function start() {
    if (session?.active) return;
    const current: NonNullable<typeof session> = { active: true, timeouts: [], intervals: [] };
    session = current;
    lastDaySeen = todayIso();
    set({ loading: true, loadError: null });
    void open(current);
    current.intervals.push(setInterval(() => void pollCycle(current), POLL_INTERVAL_MS));
  }

  function stop() {
    if (!session) return;
    session.active = false;
    for (const timer of session.timeouts) clearTimeout(timer);
    for (const timer of session.intervals) clearInterval(timer);
    session = null;
    polling = false;
  }

  const kernel: StoreKernel = {
    vaultPath,
    io,
    noteFiles: () => state.noteFiles,
    state: () => state,
    set,
    updateVault: (update) => set({ vault: update(state.vault) }),
    persist,
    showLimit: (message) => set({ writeError: message, canRetryWrite: false }),
    navigate,
    newId,
    now: () => clock.now(),
    currentDay,
    saveDay,
    contentSnapshot: () => contentSnapshot,
    archivedFeedIds,
  };

  const api: VaultStoreApi = {
    setNavGuard: (message) => {
      guardMessage = message;
    },
    navigate,
    proceedNavigation: () => {
      const held = state.navBlock;
      if (!held) return;
      guardMessage = null;
      set({ navBlock: null });
      navigate(held.view, held.note);
    },
    cancelNavigation: () => set({ navBlock: null }),
    navBack,
    navForward,
    setSidebarOpen: (open) => {
      set({ sidebarOpen: open });
      writeCurrentWorkspace();
    },
    setModal: (modal) => set({ modal }),
    setNoteGateResult: (noteGateResult) => set({ noteGateResult }),
    setWeeklyReviewDismissed: (weeklyReviewDismissed) => set({ weeklyReviewDismissed }),
    setRevisitDismissed: (revisitDismissed) => set({ revisitDismissed }),
    setSprintDismissed: (sprintDismissed) => set({ sprintDismissed }),
    setCalNudgeDismissed: (calNudgeDismissed) => set({ calNudgeDismissed }),
    clearWriteError,
    retryLastWrite,
  };

  return {
    ...api,
    actions: { ...createVaultActions(kernel), ...api },
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    files: io,
    onLoaded(listener) {
      loadedListeners.add(listener);
      return () => loadedListeners.delete(listener);
    },
    start,
    stop,
    reload: () => reload(),
    normalise,
  };
}
