// Copying content texts to the system clipboard.

import { writeClipboardText } from "../bridge/windowBridge";

/**
 * The text as it should land on the clipboard: a backslash that ends a line (a hard break in the markdown) goes,
 * a line made of exactly one space becomes empty, and the whole is trimmed.
 */
export function cleanCopyText(text: string): string {
  return text
    .replace(/\\(?=\r?\n)/g, "")
    .split("\n")
    .map((line) => (line === " " ? "" : line))
    .join("\n")
    .trim();
}

/** Writes the cleaned text to the clipboard; true when it was written. A failure is not an error to show. */
export async function copyCleanText(text: string): Promise<boolean> {
  try {
    await writeClipboardText(cleanCopyText(text));
    return true;
  } catch {
    return false;
  }
}
