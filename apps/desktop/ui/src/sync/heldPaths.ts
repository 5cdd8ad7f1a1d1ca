// What the interface says of the paths a sync pass held (the `held` list of its result). The host's text for each
// names the path and the reason: "io: a folder stands where a synced file goes (path: notes/a.md)" and its siblings
// for something standing in the way on this device, "not found: content/sha256:… (path: notes/a.md)" for content
// missing from the bucket, "not found: the content of this file is lost from the bucket: content/sha256:… (path:
// notes/a.md)" once it has been missing so long that no device will store it again (the host holds such a path only
// when this device has no file there; one it has takes the lost one's place), "io: a folder nested more than 256
// levels deep cannot be synced (path: …)" and "io: a path longer than 4096 bytes cannot be synced (path: …)" for what
// lies too deep on this device to sync at all. Each is held until a later pass can bring it, or the user moves it.
// The pass itself completed: the rest of the vault is in sync.

import type { HeldPathRecord } from "../bridge/hostCommands";
import type { SyncErrorHelp } from "./friendlySyncError";

/** The most held paths the detail lists one by one. */
export const LISTED_HELD_PATHS = 5;

const IN_THE_WAY =
  "Something else stands where the file goes on this device (a folder, a link or a special file). Move or rename it, then sync again.";
const MISSING =
  "Its content is missing from the bucket. A device that still has the file stores it again when it syncs; if none does within the hour, a file saved at this path on this device takes its place.";
const LOST =
  "The content of this file is lost from the bucket, and this device has no copy of it. Save a file at this path on this device and sync puts it in the lost one's place.";
const TOO_DEEP =
  "Folders nested that deep (or paths that long) are not synced. Move what they hold to a folder nearer the top of the vault, then sync again.";

const LOST_TEXT = "not found: the content of this file is lost from the bucket";

/** The host's text of a path too deep or too long to sync on this device. */
function isTooDeep(error: string): boolean {
  return error.startsWith("io: ") && error.includes("cannot be synced");
}

export interface HeldPathsHelp extends SyncErrorHelp {
  instruction: string;
  /** One line per path, the host's text after it. */
  detail: string;
}

export function describeHeldPaths(held: readonly HeldPathRecord[]): HeldPathsHelp {
  const count = held.length;
  const lost = held.some((h) => h.error.startsWith(LOST_TEXT));
  const missing = held.some((h) => h.error.startsWith("not found:") && !h.error.startsWith(LOST_TEXT));
  const tooDeep = held.some((h) => isTooDeep(h.error));
  const inTheWay = held.some((h) => !h.error.startsWith("not found:") && !isTooDeep(h.error));
  const lines = held.slice(0, LISTED_HELD_PATHS).map((h) => `${h.path}: ${h.error}`);
  if (count > LISTED_HELD_PATHS) lines.push(`… and ${count - LISTED_HELD_PATHS} more`);
  return {
    message: `${count} file${count === 1 ? "" : "s"} not synced`,
    instruction: [inTheWay ? IN_THE_WAY : null, missing ? MISSING : null, lost ? LOST : null, tooDeep ? TOO_DEEP : null]
      .filter((line) => line)
      .join(" "),
    detail: lines.join("\n"),
  };
}
