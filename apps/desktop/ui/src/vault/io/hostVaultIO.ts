// The vault host over the real host bridge: the file helpers and the folder listing and modification times of the
// file service.

import * as bridge from "../../bridge/hostBridge";
import type { VaultHost } from "./vaultIO";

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
  listDirWithTimes: bridge.listDirWithTimes,
  async listFileNames(folder) {
    return (await bridge.readDir(folder)).map((entry) => entry.name);
  },
  copyFile: bridge.copyFile,
};
