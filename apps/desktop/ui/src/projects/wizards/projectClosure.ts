// Closing a project: the last build-log entry, the final drops, lessons turned into captures, and the completed
// copy that goes to the archive.

import { asList } from "../../vault/formats/fields";
import type { BuildLogEntry, FeedItem, Project } from "../../vault/formats/types";
import { firstChars } from "../../vault/io/paths";

import type { Drop } from "../outputs/outputTemplates";

export interface ClosureAnswers {
  notes: string;
  finalEntry: string;
  newDrops: readonly string[];
}

/** The non-blank lines of the insights text, trimmed: one capture each. */
export function insightLines(text: string): string[] {
  return text
    .split("\n")
    .map((line) => line.trim())
    .filter(Boolean);
}

/** The capture an insight line becomes. */
export function insightCapture(line: string, projectTitle: string, created: string, id: string): FeedItem {
  return { id, text: `✦ ${line}`, reaction: `From project: ${projectTitle}`, age: 0, flagged: false, created };
}

/** The new drop titles that count: trimmed, not blank. */
export function newDropTitles(titles: readonly string[]): string[] {
  return titles.map((t) => t.trim()).filter(Boolean);
}

/** The completed copy of the project that the archive keeps (a UTC date for `today`). */
export function closedProject(project: Project, answers: ClosureAnswers, today: string, newId: () => string): Project {
  const buildLog = asList<BuildLogEntry>(project.buildLog);
  const finalEntry = answers.finalEntry.trim();
  const drops: Drop[] = newDropTitles(answers.newDrops).map((title) => ({
    id: newId(),
    date: today,
    title,
    template: "other",
    version: "1.0",
    ready: false,
  }));
  return {
    ...project,
    status: "completed",
    closureNotes: answers.notes.trim(),
    closedAt: today,
    drops: [...asList<Drop>(project.drops), ...drops],
    buildLog: finalEntry ? [...buildLog, { date: today, title: firstChars(finalEntry, 80), ready: false }] : buildLog,
  };
}
