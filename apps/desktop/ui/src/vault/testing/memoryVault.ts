// An in-memory vault for tests: a file tree with modification times, the vault host's calls over it, failures on
// demand, and a log of every write and deletion. Folder listings come back in reverse name order, as a reminder
// that the host promises no order.

import { conflictOriginalName } from "../io/conflictCopyName";
import type { ConflictRecord, FileText, FolderStamps, HeldListing, TimedPath, VaultHost } from "../io/vaultIO";
import { fileText, listingUnlessUnchanged, stampsOf } from "./fileTexts";

function parentOf(path: string): string {
  const at = path.lastIndexOf("/");
  return at <= 0 ? "/" : path.slice(0, at);
}

function nameOf(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1);
}

const ENOENT = (path: string) => `No such file or directory (os error 2): ${path}`;

export interface FileEntry {
  bytes: Uint8Array;
  mtime: number;
}

export class MemoryVault implements VaultHost {
  readonly files = new Map<string, FileEntry>();
  readonly dirs = new Set<string>(["/"]);
  /** Every completed write and deletion, in order: "write <path>" or "delete <path>". */
  readonly log: string[] = [];
  /** Paths (or predicates) whose writes or deletions fail. */
  failWrites = new Set<string>();
  failDeletes = new Set<string>();
  /** Paths whose reads fail ("Permission denied (os error 13)"). */
  failReads = new Set<string>();
  /** Extra milliseconds each write or deletion waits before it settles (0: settles at the next turn). */
  latency = 0;

  constructor(readonly root = "/vault") {
    this.mkdirs(root);
  }

  // ---- test set-up and inspection

  mkdirs(path: string): void {
    let current = path;
    while (current !== "/" && current !== "") {
      this.dirs.add(current);
      current = parentOf(current);
    }
  }

  /** Writes a file directly (no log entry), creating its folders. */
  put(relative: string, text: string, mtime = Date.now()): void {
    const path = `${this.root}/${relative}`;
    this.mkdirs(parentOf(path));
    this.files.set(path, { bytes: new TextEncoder().encode(text), mtime });
  }

  putBytes(relative: string, bytes: Uint8Array, mtime = Date.now()): void {
    const path = `${this.root}/${relative}`;
    this.mkdirs(parentOf(path));
    this.files.set(path, { bytes, mtime });
  }

  text(relative: string): string | undefined {
    const entry = this.files.get(`${this.root}/${relative}`);
    return entry ? new TextDecoder().decode(entry.bytes) : undefined;
  }

  has(relative: string): boolean {
    return this.files.has(`${this.root}/${relative}`);
  }

  /** Relative paths of every file below `folder`, sorted. */
  list(folder = ""): string[] {
    const prefix = folder ? `${this.root}/${folder}/` : `${this.root}/`;
    return [...this.files.keys()].filter((p) => p.startsWith(prefix)).map((p) => p.slice(this.root.length + 1)).sort();
  }

  // ---- the host's calls

  private async settle(): Promise<void> {
    if (this.latency > 0) await new Promise((resolve) => setTimeout(resolve, this.latency));
    else await Promise.resolve();
  }

  async readFile(path: string): Promise<string> {
    await Promise.resolve();
    if (this.failReads.has(path)) throw "Permission denied (os error 13)";
    const entry = this.files.get(path);
    if (!entry) throw ENOENT(path);
    return new TextDecoder().decode(entry.bytes).replace(/^\ufeff/, "");
  }

  /** Every path asked of `readTextFiles`, in order (tests of what a load reads again). */
  readonly textReads: string[] = [];

  listDirUnlessUnchanged(folder: string, known: HeldListing | null): Promise<{ digest: string | null; files: TimedPath[] | null }> {
    return listingUnlessUnchanged(this, folder, known?.digest ?? null);
  }

  stampFolders(folders: readonly string[], files: readonly string[]): Promise<FolderStamps> {
    return stampsOf(this, folders, files);
  }

  async readTextFiles(paths: readonly string[]): Promise<FileText[]> {
    await Promise.resolve();
    return paths.map((path) => {
      this.textReads.push(path);
      if (this.failReads.has(path)) return { path, error: "Permission denied (os error 13)" };
      const entry = this.files.get(path);
      return entry ? fileText(path, entry.bytes, entry.mtime) : { path, error: ENOENT(path) };
    });
  }

  async writeFile(path: string, text: string): Promise<void> {
    await this.settle();
    if (this.failWrites.has(path)) throw `Permission denied (os error 13): ${path}`;
    if (!this.dirs.has(parentOf(path))) throw ENOENT(path);
    this.files.set(path, { bytes: new TextEncoder().encode(text), mtime: Date.now() });
    this.log.push(`write ${path.slice(this.root.length + 1)}`);
  }

  async deleteFile(path: string): Promise<void> {
    await this.settle();
    if (this.failDeletes.has(path)) throw `Permission denied (os error 13): ${path}`;
    if (!this.files.delete(path)) throw ENOENT(path);
    this.log.push(`delete ${path.slice(this.root.length + 1)}`);
  }

  async listFileNames(folder: string): Promise<string[]> {
    await Promise.resolve();
    if (!this.dirs.has(folder)) throw ENOENT(folder);
    const names = [...this.files.keys()].filter((p) => parentOf(p) === folder).map(nameOf);
    const subdirs = [...this.dirs].filter((d) => d !== folder && parentOf(d) === folder).map(nameOf);
    return [...names, ...subdirs].sort().reverse();
  }

  async listDir(folder: string): Promise<string[]> {
    await Promise.resolve();
    if (!this.dirs.has(folder)) return [];
    return [...this.files.keys()]
      .filter((p) => parentOf(p) === folder && p.endsWith(".md"))
      .sort()
      .reverse();
  }

  async listDirWithTimes(folder: string): Promise<TimedPath[]> {
    return (await this.listDir(folder)).map((path) => {
      const entry = this.files.get(path)!;
      return { path, mtime: entry.mtime, size: entry.bytes.length };
    });
  }

  async readJsonFile<T = unknown>(path: string): Promise<T | null> {
    let text: string;
    try {
      text = await this.readFile(path);
    } catch {
      return null;
    }
    try {
      return JSON.parse(text) as T;
    } catch {
      return null;
    }
  }

  async writeJsonFile(path: string, value: unknown): Promise<void> {
    await this.writeFile(path, JSON.stringify(value, null, 2));
  }

  async ensureDir(folder: string): Promise<void> {
    await Promise.resolve();
    if (this.dirs.has(folder) || this.files.has(folder)) return;
    this.mkdirs(folder);
  }

  async exists(path: string): Promise<boolean> {
    return this.dirs.has(path) || this.files.has(path);
  }

  async modifiedTime(path: string): Promise<number | null> {
    await Promise.resolve();
    const entry = this.files.get(path);
    if (!entry) throw ENOENT(path);
    return entry.mtime;
  }

  async copyFile(from: string, to: string): Promise<void> {
    await this.settle();
    const entry = this.files.get(from);
    if (!entry) throw ENOENT(from);
    if (this.failWrites.has(to)) throw `Permission denied (os error 13): ${to}`;
    this.files.set(to, { bytes: entry.bytes.slice(), mtime: Date.now() });
    this.log.push(`write ${to.slice(this.root.length + 1)}`);
  }

  async scanConflictFiles(vaultPath: string): Promise<ConflictRecord[]> {
    await Promise.resolve();
    const found: ConflictRecord[] = [];
    for (const path of [...this.files.keys()].sort()) {
      if (!path.startsWith(`${vaultPath}/`)) continue;
      const relative = path.slice(vaultPath.length + 1);
      const original = conflictOriginalName(nameOf(relative));
      if (original === null) continue;
      const folder = relative.includes("/") ? relative.slice(0, relative.lastIndexOf("/") + 1) : "";
      found.push({ original: folder + original, copy: relative });
    }
    return found;
  }
}
