// The vault host over the real host bridge: the file helpers and the folder listing and modification times of the
// file service, and the conflict copies it finds by name.

import * as bridge from "../../bridge/hostBridge";
import { CONFLICT_MARKER, conflictRecordOf } from "./conflictCopyName";
import { LARGE_FILE_BYTES, LARGE_FILE_HEAD_BYTES, type VaultHost } from "./vaultIO";

export const hostVaultIO: VaultHost = {
  readFile: bridge.readFile,
  readTextFiles: (paths) => bridge.readTextFiles(paths, LARGE_FILE_BYTES, LARGE_FILE_HEAD_BYTES),
  writeFile: bridge.writeFile,
  deleteFile: bridge.deleteFile,
  listDir: bridge.listDir,
  readJsonFile: bridge.readJsonFile,
  writeJsonFile: bridge.writeJsonFile,
  ensureDir: bridge.ensureDir,
  exists: bridge.exists,
  async scanConflictFiles(vaultPath) {
    return (await bridge.findFiles(vaultPath, CONFLICT_MARKER)).flatMap((copy) => conflictRecordOf(copy) ?? []);
  },
  modifiedTime: bridge.modifiedTime,
  listDirWithTimes: bridge.listDirWithTimes,
  listDirUnlessUnchanged: bridge.listDirUnlessUnchanged,
  stampFolders: bridge.stampFolders,
  async listFileNames(folder) {
    return (await bridge.readDir(folder)).map((entry) => entry.name);
  },
  copyFile: bridge.copyFile,
};
