// The interface's JSON files in `.velmora`: their shapes, defaults and writers.

import type { VaultFiles } from "../io/vaultIO";
import { vaultFile } from "../io/paths";
import { todayIso } from "./dates";
import { clock } from "../../clock/clock";

export const STATE_DIR = ".velmora";

export const STATE_FILES = {
  workspace: ".velmora/workspace.json",
  settings: ".velmora/settings.json",
  today: ".velmora/today.json",
  weeklyReview: ".velmora/weekly-review.json",
  meta: ".velmora/meta.json",
  themes: ".velmora/themes.json",
  incubator: ".velmora/incubator.json",
  questions: ".velmora/questions.json",
  mocCandidates: ".velmora/moc-candidates.json",
} as const;

export const DAILY_LOGS_DIR = ".velmora/daily-logs";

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
