// The content banks: reusable hooks, frames and stories, and the items their add forms make.

import type { FrameEntry, HookEntry, StoryEntry } from "../vault/state/contentTypes";

export const BANK_TABS = ["hooks", "frames", "stories"] as const;
export type BankTab = (typeof BANK_TABS)[number];

export interface BankForm {
  text: string;
  /** Hooks and frames: the piece it came from. Stories: what it illustrates. */
  from: string;
  /** Hooks: why it worked. Frames: references. Stories: where it appeared, comma-separated. */
  extra: string;
}

export const EMPTY_BANK_FORM: BankForm = { text: "", from: "", extra: "" };

/** The comma-separated places a story appeared in, each trimmed, empty parts dropped. */
export function parseAppearedIn(text: string): string[] {
  return text
    .split(",")
    .map((part) => part.trim())
    .filter((part) => part !== "");
}

/** The item the form describes for the tab, or null while its text is blank. */
export function newBankItem(tab: BankTab, form: BankForm, id: string): HookEntry | FrameEntry | StoryEntry | null {
  const text = form.text.trim();
  if (!text) return null;
  switch (tab) {
    case "hooks":
      return { id, text, from: form.from.trim(), why: form.extra.trim() };
    case "frames":
      return { id, text, from: form.from.trim(), references: form.extra.trim() };
    case "stories":
      return { id, text, illustrates: form.from.trim(), appearedIn: parseAppearedIn(form.extra) };
  }
}
