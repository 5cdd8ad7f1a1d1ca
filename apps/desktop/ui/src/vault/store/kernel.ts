// What the store's actions share: the latest state, the ordered file access, the background-write reporter.

import type { NoteFiles } from "../formats/noteFiles";
import type { ContentSnapshot } from "../state/contentFiles";
import type { DayRecord } from "../state/stateFiles";
import type { Vault } from "../state/vaultModel";
import type { OrderedVaultHost } from "./orderedWrites";
import type { ActiveNote, VaultStoreState } from "./storeTypes";

export interface StoreKernel {
  readonly vaultPath: string;
  /** File access whose writes are ordered per path; it takes every path as it is. */
  readonly io: OrderedVaultHost;
  /** Which file holds each note, as the last load found them: the writers ask it for a note's file. */
  noteFiles(): NoteFiles;
  /** The latest state (never a copy taken earlier). */
  state(): VaultStoreState;
  set(patch: Partial<VaultStoreState>): void;
  updateVault(update: (vault: Vault) => Vault): void;
  /**
   * Starts a background write. Its failure logs `context` with the error and shows the write-error bar; "Retry" then
   * runs `retry` (by default `run` again), which should write from the state in memory at that time. A later
   * success under the same `key` forgets an earlier failure. Resolves to whether it succeeded; never rejects.
   */
  persist(key: string, context: string, run: () => Promise<void>, retry?: () => Promise<void>): Promise<boolean>;
  /** Shows a limit message in the write-error bar (nothing to retry). */
  showLimit(message: string): void;
  navigate(view: string, note?: ActiveNote | null): void;
  newId(): string;
  now(): number;
  /** Today's day record, rolled over first when the UTC date changed since it was loaded. */
  currentDay(): DayRecord;
  /** Replaces today's record in memory and writes it (context given). */
  saveDay(day: DayRecord, context: string): void;
  /** What each content file held as far as the store knows. */
  contentSnapshot(): ContentSnapshot;
  /** Feed ids archived by normalisation in this run (their feed files may still exist). */
  readonly archivedFeedIds: Set<string>;
}

const MISSING_FILE_PHRASES = ["not found", "os error 2", "does not exist", "no such file"];

/** Whether a deletion's failure means the file was already gone. */
export function isMissingFileError(error: unknown): boolean {
  const text = (error instanceof Error ? error.message : String(error)).toLowerCase();
  return MISSING_FILE_PHRASES.some((phrase) => text.includes(phrase));
}

/** Runs a deletion and counts an already missing file as deleted. */
export async function deleteTolerant(run: () => Promise<void>): Promise<void> {
  try {
    await run();
  } catch (e) {
    if (!isMissingFileError(e)) throw e;
  }
}
