// The interface's JSON files in `.velmora`: their shapes, defaults and writers.

import type { VaultFiles } from "../io/vaultIO";
import { vaultFile } from "../io/paths";
import { todayIso } from "./dates";
import { clock } from "../../clock/clock";

/** The vault's hidden folder: every name below is built on it, and every other part of the interface takes its `.velmora` names from here or from the content table (`contentFiles`). */
export const STATE_DIR = ".velmora";

export const STATE_FILES = {
  workspace: `${STATE_DIR}/workspace.json`,
  settings: `${STATE_DIR}/settings.json`,
  today: `${STATE_DIR}/today.json`,
  weeklyReview: `${STATE_DIR}/weekly-review.json`,
  meta: `${STATE_DIR}/meta.json`,
  themes: `${STATE_DIR}/themes.json`,
  incubator: `${STATE_DIR}/incubator.json`,
  questions: `${STATE_DIR}/questions.json`,
  mocCandidates: `${STATE_DIR}/moc-candidates.json`,
} as const;

export const DAILY_LOGS_DIR = `${STATE_DIR}/daily-logs`;

/**
 * This device's record of the starter notes it wrote, {"files": {path: text}}. When the vault later joins another
 * device's sync, the host removes the notes still exactly as written, so the other device's starter notes arrive
 * once each instead of meeting these as conflicts. The sync side never uploads it.
 */
export const STARTER_NOTES_RECORD = `${STATE_DIR}/starter-notes.json`;

/** The bucket settings, written by the host; the Sync section reads them (never the secret). */
export const SYNC_CONFIG_FILE = `${STATE_DIR}/sync-config.json`;

export interface Workspace {
  activeView?: string;
  activeNoteId?: string | null;
  activeNoteType?: string | null;
  sidebarOpen?: boolean;
  [key: string]: unknown;
}

export interface Settings {
  theme?: "light" | "dark" | string;
  name?: string;
  timezone?: string;
  [key: string]: unknown;
}

export interface Kpi {
  tasks: number;
  focusMin: number;
  notesProcessed: number;
  insights: number;
}

export interface TimeBlock {
  time: string;
  label: string;
  type: "deep" | "admin" | "meeting" | "break" | string;
  done: boolean;
}

export interface EodNotes {
  moved: string;
  learned: string;
  improve: string;
}

export type OutcomeVerdict = "hit" | "partial" | "miss";

/** The plan of the day (`today.json`); `date` is stamped on every write. */
export interface DayRecord {
  date?: string;
  primaryOutcome: string;
  outcomeLocked?: boolean;
  top3: string[];
  top3Completed?: boolean[];
  kpi: Kpi;
  timeBlocks?: TimeBlock[];
  outcomeMet?: OutcomeVerdict | string | null;
  eod?: EodNotes;
  [key: string]: unknown;
}

export interface DailyLog {
  date: string;
  primaryOutcome: string;
  outcomeMet: string | null;
  top3: string[];
  top3Completed: boolean[];
  kpi: Kpi;
  timeBlocks: TimeBlock[];
  eod: EodNotes;
}

export interface WeeklyReview {
  available: boolean;
  current: {
    week: string;
    kpiActuals: Record<string, unknown>;
    flaggedFeedItems: number;
    stalledProjects: unknown[];
    publishedPieces: number;
    audienceSignals: number;
  };
  completedAt?: string;
  nextWeekOutcome?: string;
  [key: string]: unknown;
}

export interface LearningTheme {
  id: string;
  topic: string;
  since: string;
}

export interface IncubatorIdea {
  id: string;
  text: string;
  lastTouched: string;
}

export interface MocCandidate {
  id: string;
  theme: string;
  count: number;
  notes: string[];
}

export const ZERO_KPI: Kpi = { tasks: 0, focusMin: 0, notesProcessed: 0, insights: 0 };

export function defaultWeeklyReview(): WeeklyReview {
  return {
    available: false,
    current: { week: "", kpiActuals: {}, flaggedFeedItems: 0, stalledProjects: [], publishedPieces: 0, audienceSignals: 0 },
  };
}

const file = (vaultPath: string, relative: string) => vaultFile(vaultPath, relative);

export const writeWorkspace = (io: VaultFiles, vaultPath: string, workspace: Workspace) =>
  io.writeJsonFile(file(vaultPath, STATE_FILES.workspace), workspace);
export const writeSettings = (io: VaultFiles, vaultPath: string, settings: Settings) =>
  io.writeJsonFile(file(vaultPath, STATE_FILES.settings), settings);
export const writeWeeklyReview = (io: VaultFiles, vaultPath: string, review: WeeklyReview) =>
  io.writeJsonFile(file(vaultPath, STATE_FILES.weeklyReview), review);
export const writeLearningThemes = (io: VaultFiles, vaultPath: string, themes: LearningTheme[]) =>
  io.writeJsonFile(file(vaultPath, STATE_FILES.themes), themes);
export const writeIdeaIncubator = (io: VaultFiles, vaultPath: string, ideas: IncubatorIdea[]) =>
  io.writeJsonFile(file(vaultPath, STATE_FILES.incubator), ideas);
export const writeOpenQuestions = (io: VaultFiles, vaultPath: string, questions: string[]) =>
  io.writeJsonFile(file(vaultPath, STATE_FILES.questions), questions);
export const writeMocCandidates = (io: VaultFiles, vaultPath: string, candidates: MocCandidate[]) =>
  io.writeJsonFile(file(vaultPath, STATE_FILES.mocCandidates), candidates);

/** Writes the day record stamped with today's date (the stamp goes first when the record has none). */
export function writeToday(io: VaultFiles, vaultPath: string, day: DayRecord, now = clock.now()): Promise<void> {
  const date = todayIso(now);
  const record = "date" in day ? { ...day, date } : { date, ...day };
  return io.writeJsonFile(file(vaultPath, STATE_FILES.today), record);
}
