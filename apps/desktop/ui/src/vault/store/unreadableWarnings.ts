// The console hears of a file the load left out once per version of it: a reload every few seconds would repeat
// every warning otherwise. A file that changes (or is fixed and broken again) is reported again.

import type { UnreadableFile } from "../formats/unreadableFiles";

/** Returns a function that warns of every file of a load not warned of at the load before. */
export function createUnreadableWarnings(
  warn: (message: string, reason: string) => void = (message, reason) => console.warn(message, reason),
): (files: readonly UnreadableFile[]) => void {
  let warned = new Set<string>();
  return (files) => {
    const now = new Set<string>();
    for (const file of files) {
      const key = `${file.path}\n${file.version}`;
      now.add(key);
      if (!warned.has(key)) warn(`Failed to parse ${file.path}:`, file.reason);
    }
    warned = now;
  };
}
