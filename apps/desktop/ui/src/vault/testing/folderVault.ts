// The vault host over a real temporary folder (Node's file system), for tests that want real modification times
// and real bytes on disk.

import { mkdtempSync, rmSync } from "node:fs";
import * as fs from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { conflictOriginalName } from "../io/conflictCopyName";
import type { ConflictRecord, FileText, FolderStamps, HeldListing, TimedPath, VaultHost } from "../io/vaultIO";
import { fileText, listingUnlessUnchanged, stampsOf } from "./fileTexts";

function osText(e: unknown): string {
  const err = e as NodeJS.ErrnoException;
  return err && err.errno !== undefined ? `${err.message} (os error ${Math.abs(err.errno)})` : String(e);
}

async function wrap<T>(run: () => Promise<T>): Promise<T> {
  try {
    return await run();
  } catch (e) {
    throw osText(e);
  }
}

export class FolderVault implements VaultHost {
  readonly root: string;

  constructor() {
    this.root = mkdtempSync(join(tmpdir(), "velmora-vault-"));
  }

  dispose(): void {
    rmSync(this.root, { recursive: true, force: true });
  }

  readFile = (path: string) => wrap(async () => (await fs.readFile(path, "utf8")).replace(/^\ufeff/, ""));
  listDirUnlessUnchanged(folder: string, known: HeldListing | null): Promise<{ digest: string | null; files: TimedPath[] | null }> {
    return listingUnlessUnchanged(this, folder, known?.digest ?? null);
  }

  stampFolders(folders: readonly string[], files: readonly string[]): Promise<FolderStamps> {
    return stampsOf(this, folders, files);
  }

  async readTextFiles(paths: readonly string[]): Promise<FileText[]> {
    return Promise.all(
      paths.map(async (path): Promise<FileText> => {
        try {
          const [bytes, info] = await Promise.all([fs.readFile(path), fs.stat(path)]);
          return fileText(path, new Uint8Array(bytes), Math.floor(info.mtimeMs));
        } catch (e) {
          return { path, error: osText(e) };
        }
      }),
    );
  }

  writeFile = (path: string, text: string) => wrap(() => fs.writeFile(path, text, "utf8"));
  deleteFile = (path: string) => wrap(() => fs.unlink(path));
  exists = async (path: string) => fs.access(path).then(() => true, () => false);

  async listDir(folder: string): Promise<string[]> {
    try {
      const entries = await fs.readdir(folder, { withFileTypes: true });
      return entries.filter((e) => !e.isDirectory() && e.name.endsWith(".md")).map((e) => `${folder}/${e.name}`);
    } catch {
      return [];
    }
  }

  async listDirWithTimes(folder: string): Promise<TimedPath[]> {
    const times: TimedPath[] = [];
    for (const path of await this.listDir(folder)) {
      const info = await fs.stat(path).catch(() => null);
      times.push({ path, mtime: info ? Math.floor(info.mtimeMs) : null, size: info ? info.size : null });
    }
    return times;
  }

  listFileNames = (folder: string) => wrap(() => fs.readdir(folder));

  async readJsonFile<T = unknown>(path: string): Promise<T | null> {
    try {
      return JSON.parse(await fs.readFile(path, "utf8")) as T;
    } catch {
      return null;
    }
  }

  writeJsonFile = (path: string, value: unknown) => this.writeFile(path, JSON.stringify(value, null, 2));

  ensureDir = async (folder: string) => {
    if (await this.exists(folder)) return;
    await wrap(() => fs.mkdir(folder, { recursive: true }).then(() => undefined));
  };

  // Whole milliseconds, as the host tells them.
  modifiedTime = (path: string) => wrap(async () => Math.floor((await fs.stat(path)).mtimeMs));
  copyFile = (from: string, to: string) => wrap(() => fs.copyFile(from, to));

  async scanConflictFiles(vaultPath: string): Promise<ConflictRecord[]> {
    const found: ConflictRecord[] = [];
    const walk = async (folder: string, relative: string) => {
      let entries;
      try {
        entries = await fs.readdir(folder, { withFileTypes: true });
      } catch {
        return;
      }
      for (const entry of entries) {
        const rel = relative ? `${relative}/${entry.name}` : entry.name;
        if (entry.isDirectory()) {
          await walk(`${folder}/${entry.name}`, rel);
          continue;
        }
        const original = conflictOriginalName(entry.name);
        if (original === null) continue;
        found.push({ original: relative ? `${relative}/${original}` : original, copy: rel });
      }
    };
    await walk(vaultPath, "");
    return found;
  }
}
