// A fake host for Vitest: installs `window.__VELMORA__` with an in-memory file service and handlers for the host
// and platform commands. A call of a command the fake has no handler for fails the test run loudly (an uncaught
// error), so a test never passes by accident on a silently rejected call.

import type { ChannelEvent, CommandMap, Command, VelmoraChannel } from "../channel";
import type { DirEntry, FileTextColumns } from "../platformCommands";
import { withoutCutSequence } from "./textHead";

type Handler<C extends Command> = (args: CommandMap[C]["args"], label: string) => CommandMap[C]["result"] | Promise<CommandMap[C]["result"]>;
type Handlers = { [C in Command]?: Handler<C> };

type Node =
  | { kind: "file"; text: string; mtime: number }
  | { kind: "dir"; mtime: number }
  | { kind: "link"; target: string; mtime: number };

function osError(text: string, code: number): string {
  return `${text} (os error ${code})`;
}
const ENOENT = () => osError("No such file or directory", 2);
const EEXIST = () => osError("File exists", 17);
const ENOTDIR = () => osError("Not a directory", 20);
const EISDIR = () => osError("Is a directory", 21);

function parentOf(path: string): string {
  const at = path.lastIndexOf("/");
  return at <= 0 ? "/" : path.slice(0, at);
}

/** An in-memory file tree with absolute "/" paths. Symbolic links are followed by `resolve`. */
export class MemoryFs {
  private nodes = new Map<string, Node>([["/", { kind: "dir", mtime: 0 }]]);
  now = 1_700_000_000_000;

  private tick(): number {
    this.now += 1000;
    return this.now;
  }

  /** The path with every symbolic link followed; undefined when something on the way is missing. */
  resolve(path: string, depth = 0): string | undefined {
    if (depth > 40) return undefined;
    const parts = path.split("/").filter(Boolean);
    let current = "";
    for (const part of parts) {
      const next = `${current}/${part}`;
      const node = this.nodes.get(next);
      if (!node) return undefined;
      if (node.kind === "link") {
        const target = this.resolve(node.target, depth + 1);
        if (target === undefined) return undefined;
        current = target === "/" ? "" : target;
      } else {
        current = next;
      }
    }
    return current || "/";
  }

  private lookup(path: string): Node | undefined {
    const real = this.resolve(path);
    return real === undefined ? undefined : this.nodes.get(real);
  }

  mkdirp(path: string): void {
    const parts = path.split("/").filter(Boolean);
    let current = "";
    for (const part of parts) {
      current += `/${part}`;
      const node = this.lookup(current);
      if (!node) this.nodes.set(current, { kind: "dir", mtime: this.tick() });
      else if (node.kind === "file") throw EEXIST();
    }
  }

  mkdir(path: string): void {
    if (this.lookup(path)) throw EEXIST();
    const parent = this.lookup(parentOf(path));
    if (!parent) throw ENOENT();
    if (parent.kind !== "dir") throw ENOTDIR();
    this.nodes.set(path, { kind: "dir", mtime: this.tick() });
  }

  writeFile(path: string, text: string): void {
    const parent = this.lookup(parentOf(path));
    if (!parent) throw ENOENT();
    if (parent.kind !== "dir") throw ENOTDIR();
    const existing = this.lookup(path);
    if (existing?.kind === "dir") throw EISDIR();
    this.nodes.set(this.resolve(path) ?? path, { kind: "file", text, mtime: this.tick() });
  }

  /** Adds a file and its missing parent folders (test set-up). */
  put(path: string, text: string): void {
    this.mkdirp(parentOf(path));
    this.writeFile(path, text);
  }

  symlink(path: string, target: string): void {
    this.mkdirp(parentOf(path));
    this.nodes.set(path, { kind: "link", target, mtime: this.tick() });
  }

  readFile(path: string): string {
    const node = this.lookup(path);
    if (!node) throw ENOENT();
    if (node.kind === "dir") throw EISDIR();
    return (node as { text: string }).text;
  }

  exists(path: string): boolean {
    return this.lookup(path) !== undefined;
  }

  isDir(path: string): boolean {
    return this.lookup(path)?.kind === "dir";
  }

  readDir(path: string): DirEntry[] {
    const real = this.resolve(path);
    const node = real === undefined ? undefined : this.nodes.get(real);
    if (!node) throw ENOENT();
    if (node.kind !== "dir") throw ENOTDIR();
    const prefix = real === "/" ? "/" : `${real}/`;
    const entries: DirEntry[] = [];
    for (const [p, n] of this.nodes) {
      if (p === real || !p.startsWith(prefix) || p.slice(prefix.length).includes("/")) continue;
      const name = p.slice(prefix.length);
      const target = n.kind === "link" ? this.lookup(p) : n;
      entries.push({
        name,
        isDirectory: target?.kind === "dir",
        isFile: target?.kind === "file",
        isSymlink: n.kind === "link",
        mtime: target?.mtime ?? null,
        size: target?.kind === "file" ? new TextEncoder().encode(target.text).length : null,
      });
    }
    return entries;
  }

  remove(path: string): void {
    const node = this.nodes.get(path);
    if (!node) throw ENOENT();
    if (node.kind === "dir" && this.readDir(path).length > 0) throw osError("Directory not empty", 39);
    this.nodes.delete(path);
  }

  stat(path: string) {
    const node = this.lookup(path);
    if (!node) throw ENOENT();
    return {
      isDirectory: node.kind === "dir",
      isFile: node.kind === "file",
      size: node.kind === "file" ? new TextEncoder().encode(node.text).length : 0,
      mtime: node.mtime,
    };
  }

  /** Every file path below `root` (test assertions). */
  files(root = "/"): string[] {
    const prefix = root === "/" ? "/" : `${root}/`;
    return [...this.nodes].filter(([p, n]) => n.kind === "file" && p.startsWith(prefix)).map(([p]) => p).sort();
  }
}

export interface FakeHostCall {
  command: string;
  args: unknown;
  label: string;
}

export class FakeHost {
  readonly fs = new MemoryFs();
  readonly calls: FakeHostCall[] = [];
  private handlers: Handlers = {};
  /** How many files one "fs.read_text_files" answer holds at most (the host's bound, made small for tests). */
  readBatchLimit = 4096;
  private listeners = new Map<string, Set<(message: ChannelEvent) => void>>();

  constructor(readonly label = "main") {
    this.channel.label = label;
    const fs = this.fs;
    this.handle("fs.exists", ({ path }) => fs.exists(path));
    this.handle("fs.mkdir", ({ path, recursive }) => {
      if (recursive) fs.mkdirp(path);
      else fs.mkdir(path);
      return null;
    });
    this.handle("fs.read_text_file", ({ path }) => fs.readFile(path));
    this.handle("fs.read_text_files", ({ paths, wholeLimit, headLimit }) => {
      // As the host: a bounded prefix of the paths, each path on its own, column by column.
      const answer: FileTextColumns = { texts: [], sizes: [], mtimes: [], whole: [], errors: {}, notUtf8: {} };
      for (const path of paths.slice(0, this.readBatchLimit)) {
        const at = answer.texts.length;
        try {
          const bytes = new TextEncoder().encode(fs.readFile(path));
          const whole = bytes.length <= wholeLimit;
          let head = whole ? bytes : bytes.subarray(0, headLimit);
          if (!whole) head = head.subarray(0, withoutCutSequence(head));
          answer.texts.push(new TextDecoder().decode(head));
          answer.sizes.push(bytes.length);
          answer.mtimes.push(fs.stat(path).mtime);
          answer.whole.push(whole);
        } catch (e) {
          answer.texts.push(null);
          answer.sizes.push(null);
          answer.mtimes.push(null);
          answer.whole.push(false);
          answer.errors[at] = String(e);
        }
      }
      return answer;
    });
    this.handle("fs.write_text_file", ({ path, contents }) => {
      fs.writeFile(path, contents);
      return null;
    });
    this.handle("fs.read_dir", ({ path }) => fs.readDir(path));
    const matching = (path: string, suffix: string) => fs.readDir(path).filter((e) => !e.isDirectory && e.name.endsWith(suffix));
    // The last listing answered per folder, as the host keeps it, so a folder listed again is sent what changed.
    const kept = new Map<string, { digest: string; entries: { name: string; mtime: number | null; size: number | null }[] }>();
    this.handle("fs.list_files", ({ path, suffix, since }) => {
      let entries;
      try {
        entries = matching(path, suffix).sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
      } catch (e) {
        kept.delete(path);
        throw e;
      }
      // The host hashes the listing; the text itself tells the same listings apart.
      const digest = JSON.stringify(entries.map((e) => [e.name, e.mtime, e.size]));
      const before = kept.get(path);
      kept.set(path, { digest, entries });
      const lists = (files: typeof entries) => ({ names: files.map((e) => e.name), mtimes: files.map((e) => e.mtime), sizes: files.map((e) => e.size) });
      if (since === digest) return { digest, unchanged: true as const };
      if (since !== undefined && before?.digest === since) {
        const old = new Map(before.entries.map((e) => [e.name, e]));
        const now = new Set(entries.map((e) => e.name));
        return {
          digest,
          since,
          added: lists(entries.filter((e) => !old.has(e.name))),
          changed: lists(entries.filter((e) => old.has(e.name) && (old.get(e.name)!.mtime !== e.mtime || old.get(e.name)!.size !== e.size))),
          removed: before.entries.filter((e) => !now.has(e.name)).map((e) => e.name),
        };
      }
      return { digest, ...lists(entries) };
    });
    this.handle("fs.find_files", ({ path, part }) => {
      const found: string[] = [];
      const walk = (folder: string, relative: string) => {
        let entries: DirEntry[];
        try {
          entries = fs.readDir(folder);
        } catch {
          return;
        }
        for (const entry of entries) {
          const inner = relative ? `${relative}/${entry.name}` : entry.name;
          if (entry.isDirectory) {
            if (!entry.isSymlink) walk(`${folder}/${entry.name}`, inner);
          } else if (entry.name.includes(part)) {
            found.push(inner);
          }
        }
      };
      fs.readDir(path);
      walk(path, "");
      return found;
    });
    this.handle("fs.stamp_folders", ({ folders, files, suffix }) => ({
      // The host hashes the sorted lines; the text itself tells the same sets apart.
      folders: folders.map((folder) => {
        let lines: string[] = [];
        try {
          lines = matching(folder, suffix).map((e) => `${e.name}:${e.mtime === null ? 0 : Math.floor(e.mtime / 1000)}`);
        } catch {
          // a folder that cannot be listed counts as empty
        }
        return `${lines.length}/${lines.sort().join("\n")}`;
      }),
      files: files.map((path) => {
        try {
          return fs.stat(path).mtime;
        } catch {
          return null;
        }
      }),
    }));
    this.handle("fs.remove", ({ path }) => {
      fs.remove(path);
      return null;
    });
    this.handle("fs.stat", ({ path }) => fs.stat(path));
    this.handle("fs.copy_file", ({ from, to }) => {
      fs.writeFile(to, fs.readFile(from));
      return null;
    });
    this.handle("event.emit", ({ event, payload }) => {
      this.emit(event, payload);
      return null;
    });
  }

  /** Sets (or replaces) the handler of one command. */
  handle<C extends Command>(command: C, handler: Handler<C>): this {
    (this.handlers as Record<string, unknown>)[command] = handler;
    return this;
  }

  /** Sends an event to this window's listeners. */
  emit(event: string, payload?: unknown): void {
    // As the host does: a payload sent without one arrives as null.
    for (const listener of [...(this.listeners.get(event) ?? [])]) listener({ event, payload: payload ?? null });
  }

  listenerCount(event: string): number {
    return this.listeners.get(event)?.size ?? 0;
  }

  callsOf(command: Command): unknown[] {
    return this.calls.filter((c) => c.command === command).map((c) => c.args);
  }

  readonly channel: VelmoraChannel = {
    label: "",
    invoke: async (command: string, args?: unknown) => {
      this.calls.push({ command, args, label: this.label });
      const handler = (this.handlers as Record<string, Handler<Command> | undefined>)[command];
      if (!handler) {
        const error = new Error(`fake host has no handler for command "${command}"`);
        // Thrown outside the promise too, so that a caller that swallows rejections cannot hide it.
        queueMicrotask(() => {
          throw error;
        });
        throw error.message;
      }
      return await handler(args as never, this.label);
    },
    listen: (event: string, handler: (message: ChannelEvent) => void) => {
      const set = this.listeners.get(event) ?? new Set();
      set.add(handler);
      this.listeners.set(event, set);
      return () => set.delete(handler);
    },
  };

  /** Puts this fake in place of the host's channel; returns the function that removes it. */
  install(): () => void {
    const w = window as unknown as { __VELMORA__?: unknown };
    const previous = w.__VELMORA__;
    w.__VELMORA__ = this.channel;
    return () => {
      w.__VELMORA__ = previous;
    };
  }
}
