// The vault host over the real host bridge: the file helpers, the folder listing and modification times of the file
// service, the sync trigger and the `sync-poll-status` event.

import { listenEvent } from "../../bridge/channel";
import * as bridge from "../../bridge/hostBridge";
import type { SyncPollStatus, VaultHost } from "./vaultIO";

/** The replacement character U+FFFD: the file service's text of bytes that are not UTF-8. */
const REPLACEMENT = "\ufffd";

export const hostVaultIO: VaultHost = {
  readFile: bridge.readFile,
  writeFile: bridge.writeFile,
  deleteFile: bridge.deleteFile,
  listDir: bridge.listDir,
  readJsonFile: bridge.readJsonFile,
  writeJsonFile: bridge.writeJsonFile,
  ensureDir: bridge.ensureDir,
  exists: bridge.exists,
  scanConflictFiles: bridge.scanConflictFiles,
  modifiedTime: bridge.modifiedTime,
  async listFileNames(folder) {
    return (await bridge.readDir(folder)).map((entry) => entry.name);
  },
  /**
   * The file service moves text only, so a copy is refused when its text shows bytes that are not UTF-8 (they would
   * not survive): the caller gets the error and both files stay as they were.
   */
  async copyFile(from, to) {
    const text = await bridge.readFile(from);
    if (text.includes(REPLACEMENT)) {
      throw new Error(`Cannot copy "${from}" unchanged: it is not UTF-8 text`);
    }
    await bridge.writeFile(to, text);
  },
  triggerSync: bridge.triggerSync,
  onSyncPollStatus(handler) {
    try {
      return listenEvent("sync-poll-status", (payload) => handler(payload as SyncPollStatus));
    } catch (e) {
      console.warn("sync-poll-status is not available:", e);
      return () => undefined;
    }
  },
};
