// Writing one capture from the floating window. The window holds only the grant to write a file, so the note goes
// straight to <vault>/feed/feed-<ms>.md, for the main window's store to find on its next check of the folder.

import { writeFile } from "../bridge/hostBridge";
import { VAULT_PATH_KEY, readPref } from "../prefs/localPrefs";
import { NoteFiles } from "../vault/formats/noteFiles";
import { buildFeedEntry } from "../vault/state/captureText";

export type CaptureOutcome = "saved" | "failed" | "skipped";

/**
 * Saves the capture when its trimmed text is not empty and a vault is remembered ("skipped" otherwise, with no
 * message); "failed" when the write is refused.
 */
export async function saveCapture(captureType: string, text: string, reaction: string): Promise<CaptureOutcome> {
  const trimmed = text.trim();
  if (trimmed === "") return "skipped";
  const vaultPath = readPref(VAULT_PATH_KEY, "");
  if (vaultPath === "") return "skipped";
  const { id, content } = buildFeedEntry(captureType, trimmed, reaction);
  try {
    await writeFile(new NoteFiles(vaultPath).pathOf("feed", id), content);
    return "saved";
  } catch (e) {
    console.warn("Capture not saved:", e);
    return "failed";
  }
}
