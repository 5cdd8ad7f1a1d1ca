// The fixed structures of build-log entries and the templates of drops, and the new-entry and new-drop forms built
// on them.

import type { BuildLogEntry } from "../../vault/formats/types";

export interface TemplateKind {
  key: string;
  label: string;
  color: string;
  template: string;
}

export const BUILD_LOG_STRUCTURES: readonly TemplateKind[] = [
  {
    key: "storyline",
    label: "Storyline",
    color: "var(--accent-command)",
    template:
      "What I'm building:\n\nWhy it matters:\n\nHow I'm building it:\n\nHow progress is measured:\n\nWhat proof looks like:\n\nWhat you can steal/apply:\n\nHow to enter the story:",
  },
  { key: "hypothesis", label: "Hypothesis", color: "var(--accent-knowledge)", template: "Hypothesis:\n\nTest:\n\nResult:\n\nNext:" },
  { key: "decision", label: "Decision", color: "var(--accent-project)", template: "Choice: A vs B\n\nI chose:\n\nBecause:\n\nTradeoff:\n\nNext step:" },
  { key: "lesson", label: "Lesson", color: "var(--amber)", template: "The lesson:\n\nHow it showed up this week:\n\nHow to apply it:" },
  { key: "microship", label: "Micro-ship", color: "var(--green)", template: "Shipped:\n\nProof:\n\nWhat got easier:\n\nWhat's next:" },
  { key: "failure", label: "Failure", color: "var(--coral)", template: "What broke:\n\nWhy:\n\nFix:\n\nWhat this taught:" },
];

export const DROP_TEMPLATES: readonly TemplateKind[] = [
  {
    key: "use-this-when",
    label: "Use This When",
    color: "var(--accent-knowledge)",
    template: "Use this when:\n\nOutcome:\n\nHow it works (steps):\n1) \n2) \n3) \n\nExample:\n\n10-minute action:\n\nQuestion:",
  },
  {
    key: "mental-model",
    label: "Mental Model",
    color: "var(--accent-command)",
    template: "Core idea (1 sentence):\n\nWhat it replaces:\n\nHow to use it:\n\nExample:\n\nAction:",
  },
  {
    key: "template",
    label: "Template",
    color: "var(--accent-project)",
    template: "Template (copy/paste):\n\nHow to fill it (rules):\n\nExample filled:\n\nCommon errors:\n\nAction:",
  },
  {
    key: "checklist",
    label: "Checklist",
    color: "var(--green)",
    template: "DoD:\n\nChecklist:\n[ ] \n[ ] \n[ ] \n\nTime estimate:\n\nCommon blockers:\n\nAction:",
  },
  {
    key: "decision-note",
    label: "Decision Note",
    color: "var(--amber)",
    template: "Decision:\n\nOptions considered:\nA) \nB) \n\nTradeoffs:\n\nWhy I chose this:\n\nWhen it fails:\n\nAction:",
  },
  { key: "other", label: "Other", color: "var(--text-3)", template: "" },
];

/** The kind of a key in a table; undefined for a key the table lacks. */
export function kindOf(table: readonly TemplateKind[], key: unknown): TemplateKind | undefined {
  return table.find((k) => k.key === key);
}

const templateOf = (table: readonly TemplateKind[], key: string) => kindOf(table, key)?.template ?? "";

/** The body after switching from one kind to another: the new template while the body is empty or still the old one. */
export function switchedBody(table: readonly TemplateKind[], body: string, from: string, to: string): string {
  return body === "" || body === templateOf(table, from) ? templateOf(table, to) : body;
}

export interface EntryForm {
  title: string;
  body: string;
  structure: string;
  ready: boolean;
  insightCandidate: boolean;
}

export const EMPTY_ENTRY_FORM: EntryForm = { title: "", body: "", structure: "hypothesis", ready: false, insightCandidate: false };

/** The form as "+ Add entry" opens it: "storyline" on an empty log, the structure's template as the body. */
export function openedEntryForm(form: EntryForm, logIsEmpty: boolean): EntryForm {
  const structure = logIsEmpty ? "storyline" : form.structure;
  return { ...form, structure, body: templateOf(BUILD_LOG_STRUCTURES, structure) };
}

/** The entry "Save" prepends; null while the title is blank. */
export function entryFromForm(form: EntryForm, date: string): BuildLogEntry | null {
  const title = form.title.trim();
  if (!title) return null;
  const body = form.body.trim();
  return { date, title, ...(body ? { body } : {}), structure: form.structure, ready: form.ready, ...(form.insightCandidate ? { insightCandidate: true as const } : {}) };
}

export interface Drop {
  id: string;
  date: string;
  title: string;
  template: string;
  body?: string;
  url?: string;
  version: string;
  ready: boolean;
  [key: string]: unknown;
}

export interface DropForm {
  title: string;
  body: string;
  template: string;
  url: string;
  version: string;
  ready: boolean;
}

export const EMPTY_DROP_FORM: DropForm = { title: "", body: "", template: "use-this-when", url: "", version: "1.0", ready: false };

/** The form as "+ Add drop" opens it: the body is the chosen template's text. */
export function openedDropForm(form: DropForm): DropForm {
  return { ...form, body: templateOf(DROP_TEMPLATES, form.template) };
}

/** The drop "Save" prepends; null while the title is blank. A blank version is "1.0". */
export function dropFromForm(form: DropForm, date: string, id: string): Drop | null {
  const title = form.title.trim();
  if (!title) return null;
  const body = form.body.trim();
  const url = form.url.trim();
  return {
    id,
    date,
    title,
    template: form.template,
    ...(body ? { body } : {}),
    ...(url ? { url } : {}),
    version: form.version.trim() || "1.0",
    ready: form.ready,
  };
}

/** Ready and draft counts of a list. */
export function readyCounts(items: readonly { ready?: unknown }[]): { ready: number; draft: number } {
  const ready = items.filter((i) => i?.ready === true).length;
  return { ready, draft: items.length - ready };
}
