// The vault store's state as views see it.

import type { NoteFiles } from "../formats/noteFiles";
import type { UnreadableFile } from "../formats/unreadableFiles";
import { MAX_ACTIVE_PROJECTS, MAX_AREAS } from "../state/limits";
import type { Vault } from "../state/vaultModel";

/** The item a view works on: an insight, connection, idea, big idea, project, area or calendar entry. */
export interface ActiveNote {
  id: string;
  type?: string;
  [key: string]: unknown;
}

export type ModalId = "palette" | "gate" | "link" | "sprint-review" | "project-closure";

export interface GateResult {
  result: "pass" | "reconsider";
  gates: [boolean, boolean, boolean] | boolean[];
}

export interface NavEntry {
  view: string;
  note: ActiveNote | null;
}

export interface HeldNavigation extends NavEntry {
  message: string;
}

export interface VaultStoreState {
  vault: Vault;
  /** Which file holds each note, as the last load found them. */
  noteFiles: NoteFiles;
  activeView: string;
  activeNote: ActiveNote | null;
  sidebarOpen: boolean;
  modal: ModalId | null;
  noteGateResult: GateResult | null;
  loading: boolean;
  loadError: string | null;
  writeError: string | null;
  /** Whether "Retry" has something to write again: a write failed (not a limit message). */
  canRetryWrite: boolean;
  navBlock: HeldNavigation | null;
  backStack: NavEntry[];
  forwardStack: NavEntry[];
  /** Note files the last load left out, with their reasons. */
  unreadableFiles: UnreadableFile[];
  weeklyReviewDismissed: boolean;
  revisitDismissed: boolean;
  sprintDismissed: ReadonlySet<string>;
  calNudgeDismissed: ReadonlySet<string>;
}

export const SAVE_FAILED = "Save failed — changes may not be persisted to disk.";
export const RETRY_FAILED = "Retry failed — check disk permissions and try again.";
export const PROJECT_LIMIT = `Project limit reached — ${MAX_ACTIVE_PROJECTS} active max. Complete or archive a project first.`;
export const AREA_LIMIT = `Area limit reached — ${MAX_AREAS} max. Archive an area first.`;

export const NAV_STACK_LIMIT = 30;
export const POLL_INTERVAL_MS = 3_000;
export const RENORMALISE_MAX_DELAY_MS = 300_000;
export const RENORMALISE_INTERVAL_MS = 3_600_000;
export const FEED_ARCHIVE_HOURS = 168;
