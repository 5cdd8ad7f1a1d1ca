// @vitest-environment jsdom
// One set of cases for every implementation of the vault host: the in-memory double, the temporary-folder double
// and the real bridge over the fake host. The doubles must answer as the bridge does.

import { afterEach, describe, expect, it, vi } from "vitest";
import { FakeHost } from "../../bridge/testing/fakeHost";
import { hostVaultIO } from "../io/hostVaultIO";
import { LARGE_FILE_BYTES, LARGE_FILE_HEAD_BYTES, type TimedPath, type VaultHost } from "../io/vaultIO";
import { FolderVault } from "./folderVault";
import { MemoryVault } from "./memoryVault";

interface Subject {
  host: VaultHost;
  root: string;
  /** Creates a file with raw bytes (what another program or sync left there). */
  putBytes(relative: string, bytes: Uint8Array): Promise<void>;
  readBytes(relative: string): Promise<Uint8Array>;
  /** Whether it keeps bytes as they are (the fake host's files are texts). */
  holdsBytes: boolean;
  dispose(): void;
}

const subjects: [string, () => Subject][] = [
  [
    "in-memory vault",
    () => {
      const vault = new MemoryVault("/vault");
      return {
        host: vault,
        root: "/vault",
        putBytes: async (rel, bytes) => vault.putBytes(rel, bytes),
        readBytes: async (rel) => vault.files.get(`/vault/${rel}`)!.bytes,
        holdsBytes: true,
        dispose: () => undefined,
      };
    },
  ],
  [
    "temporary folder",
    () => {
      const vault = new FolderVault();
      return {
        host: vault,
        root: vault.root,
        putBytes: async (rel, bytes) => {
          const fs = await import("node:fs/promises");
          await fs.mkdir(`${vault.root}/${rel}`.replace(/\/[^/]*$/, ""), { recursive: true });
          await fs.writeFile(`${vault.root}/${rel}`, bytes);
        },
        readBytes: async (rel) => new Uint8Array(await (await import("node:fs/promises")).readFile(`${vault.root}/${rel}`)),
        holdsBytes: true,
        dispose: () => vault.dispose(),
      };
    },
  ],
  [
    "host bridge over the fake host",
    () => {
      const fake = new FakeHost();
      const uninstall = fake.install();
      fake.fs.mkdirp("/vault");
      return {
        host: hostVaultIO,
        root: "/vault",
        putBytes: async (rel, bytes) => {
          fake.fs.mkdirp(`/vault/${rel}`.replace(/\/[^/]*$/, ""));
          fake.fs.put(`/vault/${rel}`, new TextDecoder().decode(bytes));
        },
        readBytes: async (rel) => new TextEncoder().encode(fake.fs.readFile(`/vault/${rel}`)),
        holdsBytes: false,
        dispose: uninstall,
      };
    },
  ],
];

describe.each(subjects)("vault host: %s", (_name, make) => {
  let subject: Subject;
  afterEach(() => {
    subject?.dispose();
    vi.restoreAllMocks();
  });

  it("writes, reads, lists .md files only and deletes", async () => {
    subject = make();
    const { host, root } = subject;
    await host.ensureDir(`${root}/notes`);
    await host.ensureDir(`${root}/notes`);
    await host.ensureDir(`${root}/notes/sub.md`);
    await host.writeFile(`${root}/notes/a.md`, "A ✦");
    await host.writeFile(`${root}/notes/b.txt`, "B");
    await host.writeFile(`${root}/notes/c.MD`, "C");
    expect(await host.readFile(`${root}/notes/a.md`)).toBe("A ✦");
    expect((await host.listDir(`${root}/notes`)).sort()).toEqual([`${root}/notes/a.md`]);
    expect((await host.listFileNames(`${root}/notes`)).sort()).toEqual(["a.md", "b.txt", "c.MD", "sub.md"]);
    expect(await host.listDir(`${root}/missing`)).toEqual([]);
    expect(await host.exists(`${root}/notes/a.md`)).toBe(true);
    expect(typeof (await host.modifiedTime(`${root}/notes/a.md`))).toBe("number");
    expect(await host.listDirWithTimes(`${root}/notes`)).toEqual([
      { path: `${root}/notes/a.md`, mtime: await host.modifiedTime(`${root}/notes/a.md`), size: 5 },
    ]);
    expect(await host.listDirWithTimes(`${root}/missing`)).toEqual([]);
    await host.deleteFile(`${root}/notes/a.md`);
    expect(await host.exists(`${root}/notes/a.md`)).toBe(false);
  });

  it("reads many files in one call: in order, each with its size and time, a large one by its head", async () => {
    subject = make();
    const { host, root } = subject;
    const large = new Uint8Array(LARGE_FILE_BYTES + 10).fill(0x61);
    // A three-byte character across the end of the head: left out whole.
    large.set([0xe2, 0x82, 0xac], LARGE_FILE_HEAD_BYTES - 1);
    await subject.putBytes("notes/large.md", large);
    await host.writeFile(`${root}/notes/a.md`, "A ✦");
    const [a, missing, head] = await host.readTextFiles([`${root}/notes/a.md`, `${root}/notes/none.md`, `${root}/notes/large.md`]);
    expect(a).toEqual({ path: `${root}/notes/a.md`, text: "A ✦", size: 5, mtime: await host.modifiedTime(`${root}/notes/a.md`), whole: true });
    expect(missing.path).toBe(`${root}/notes/none.md`);
    expect("error" in missing && missing.error.toLowerCase()).toContain("os error 2");
    expect(head).toMatchObject({ path: `${root}/notes/large.md`, size: LARGE_FILE_BYTES + 10, whole: false });
    expect("text" in head && head.text).toBe("a".repeat(LARGE_FILE_HEAD_BYTES - 1));
    expect(await host.readTextFiles([])).toEqual([]);
  });

  it("tells where a file's bytes stop being UTF-8, as the host does", async () => {
    subject = make();
    if (!subject.holdsBytes) return;
    const { host, root } = subject;
    await subject.putBytes("notes/latin1.md", Uint8Array.from([0x63, 0x61, 0x66, 0xe9, 0x0a]));
    await subject.putBytes("notes/cut.md", Uint8Array.from([0xef, 0xbb, 0xbf, 0x61, 0xe2, 0x82]));
    await host.writeFile(`${root}/notes/a.md`, "A ✦");
    const [latin1, cut, a] = await host.readTextFiles([`${root}/notes/latin1.md`, `${root}/notes/cut.md`, `${root}/notes/a.md`]);
    expect(latin1).toMatchObject({ text: "caf\uFFFD\n", not_utf8: "invalid utf-8 sequence of 1 bytes from index 3" });
    expect(cut).toMatchObject({ text: "a\uFFFD", not_utf8: "incomplete utf-8 byte sequence from index 1" });
    expect("not_utf8" in a).toBe(false);
  });

  it("stamps folders: the same stamp until a note comes or goes; a missing folder like an empty one", async () => {
    subject = make();
    const { host, root } = subject;
    await host.ensureDir(`${root}/notes`);
    await host.ensureDir(`${root}/empty`);
    await host.writeFile(`${root}/notes/a.md`, "a");
    await host.writeFile(`${root}/state.json`, "{}");
    const folders = [`${root}/notes`, `${root}/empty`, `${root}/missing`];
    const files = [`${root}/state.json`, `${root}/none.json`];
    const first = await host.stampFolders(folders, files);
    expect(first.files).toEqual([await host.modifiedTime(`${root}/state.json`), null]);
    expect(first.folders[1]).toBe(first.folders[2]);
    expect(first.folders[0]).not.toBe(first.folders[1]);
    expect(await host.stampFolders(folders, files)).toEqual(first);
    await host.writeFile(`${root}/notes/b.txt`, "not a note");
    expect((await host.stampFolders(folders, files)).folders[0]).toBe(first.folders[0]);
    await host.writeFile(`${root}/notes/b.md`, "b");
    expect((await host.stampFolders(folders, files)).folders[0]).not.toBe(first.folders[0]);
  });

  it("lists a folder again only when its listing changed since the listing held, and then as it is now", async () => {
    subject = make();
    const { host, root } = subject;
    await host.ensureDir(`${root}/notes`);
    await host.writeFile(`${root}/notes/a.md`, "a");
    await host.writeFile(`${root}/notes/b.md`, "b");
    await host.writeFile(`${root}/notes/old.md`, "old");
    const byPath = (files: readonly TimedPath[] | null) => [...(files ?? [])].sort((x, y) => (x.path < y.path ? -1 : 1));
    const first = await host.listDirUnlessUnchanged(`${root}/notes`, null);
    expect(byPath(first.files)).toEqual(byPath(await host.listDirWithTimes(`${root}/notes`)));
    const held = { digest: first.digest!, files: first.files! };
    expect(await host.listDirUnlessUnchanged(`${root}/notes`, held)).toEqual({ digest: first.digest, files: null });
    // A change, an addition, a removal and a rename: the files answered are the folder's listing now.
    await host.writeFile(`${root}/notes/a.md`, "a longer text");
    await host.writeFile(`${root}/notes/c.md`, "c");
    await host.deleteFile(`${root}/notes/b.md`);
    await host.writeFile(`${root}/notes/new.md`, "old");
    await host.deleteFile(`${root}/notes/old.md`);
    const changed = await host.listDirUnlessUnchanged(`${root}/notes`, held);
    const now = byPath(await host.listDirWithTimes(`${root}/notes`));
    expect(byPath(changed.files)).toEqual(now);
    expect(now.map((f) => f.path.slice(root.length))).toEqual(["/notes/a.md", "/notes/c.md", "/notes/new.md"]);
    expect(now[0].size).toBe(13);
    // Holding a listing the host no longer keeps: the whole listing.
    expect(byPath((await host.listDirUnlessUnchanged(`${root}/notes`, held)).files)).toEqual(now);
    expect(await host.listDirUnlessUnchanged(`${root}/missing`, null)).toEqual({ digest: null, files: [] });
  });

  it("reports missing files with the system's text", async () => {
    subject = make();
    const { host, root } = subject;
    const text = (e: unknown) => String(e instanceof Error ? e.message : e).toLowerCase();
    await expect(host.readFile(`${root}/none.md`)).rejects.toSatisfy((e) => text(e).includes("os error 2"));
    await expect(host.deleteFile(`${root}/none.md`)).rejects.toSatisfy((e) => text(e).includes("os error 2"));
    await expect(host.listFileNames(`${root}/none`)).rejects.toBeDefined();
  });

  it("reads JSON as null when missing or broken, and writes it with a two-space indent", async () => {
    subject = make();
    const { host, root } = subject;
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await host.writeFile(`${root}/broken.json`, "{");
    expect(await host.readJsonFile(`${root}/broken.json`)).toBeNull();
    expect(await host.readJsonFile(`${root}/none.json`)).toBeNull();
    await host.writeJsonFile(`${root}/ok.json`, { a: [1], b: "x" });
    expect(await host.readFile(`${root}/ok.json`)).toBe('{\n  "a": [\n    1\n  ],\n  "b": "x"\n}');
  });

  it("copies a UTF-8 file unchanged and finds conflict copies at any depth", async () => {
    subject = make();
    const { host, root } = subject;
    const bytes = new TextEncoder().encode("théirs ✦\n");
    await subject.putBytes(".velmora/themes (conflict, dev, 2025-03-14).json", bytes);
    await subject.putBytes("a/b/n (conflict, dev, 2025-03-14).md", bytes);
    await host.copyFile(`${root}/a/b/n (conflict, dev, 2025-03-14).md`, `${root}/a/b/n.md`);
    expect(Array.from(await subject.readBytes("a/b/n.md"))).toEqual(Array.from(bytes));
    const found = await host.scanConflictFiles(root);
    expect(found.sort((x, y) => x.copy.localeCompare(y.copy))).toEqual([
      { original: ".velmora/themes.json", copy: ".velmora/themes (conflict, dev, 2025-03-14).json" },
      { original: "a/b/n.md", copy: "a/b/n (conflict, dev, 2025-03-14).md" },
    ]);
  });
});
