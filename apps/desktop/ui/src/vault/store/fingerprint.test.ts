// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeHost } from "../../bridge/testing/fakeHost";
import { hostVaultIO } from "../io/hostVaultIO";
import { vaultFile } from "../io/paths";
import type { VaultHost } from "../io/vaultIO";
import { MemoryVault } from "../testing/memoryVault";
import { filesUnchanged, takeFingerprint, takeFingerprintWithFiles, WATCHED_FILES, WATCHED_FOLDERS } from "./fingerprint";

const T = 1_700_000_000_000;

// The fingerprint taken the slow way: one modification-time query per listed file. The listing-based one must
// give exactly this text.
async function fingerprintFileByFile(host: VaultHost, vaultPath: string): Promise<string> {
  const stamp = async (path: string) => {
    const mtime = await host.modifiedTime(path).catch(() => null);
    return `${path}:${typeof mtime === "number" ? Math.floor(mtime / 1000) : 0}`;
  };
  const parts: string[] = [];
  for (const folder of WATCHED_FOLDERS) {
    const entries: string[] = [];
    for (const path of await host.listDir(vaultFile(vaultPath, folder))) entries.push(await stamp(path));
    parts.push(entries.sort().join(","));
  }
  for (const file of WATCHED_FILES) parts.push(await stamp(vaultFile(vaultPath, file)));
  return parts.join("|");
}

function fixture(): MemoryVault {
  const vault = new MemoryVault("/v");
  vault.put("insights/b.md", "", T + 1_999);
  vault.put("insights/a.md", "", T + 500);
  vault.put("insights/notes.txt", "", T);
  vault.put("feed/c.md", "", T + 2_000);
  vault.put(".velmora/today.json", "{}", T + 3_000);
  vault.put(".velmora/workspace.json", "{}", T);
  vault.put(".velmora/settings.json", "{}", T);
  return vault;
}

describe("takeFingerprint", () => {
  it("watches every note and content folder and the state files but the workspace and the settings, in a fixed order", () => {
    expect(WATCHED_FOLDERS).toEqual([
      "insights",
      "connections",
      "ideas",
      "big-ideas",
      "reference",
      "projects",
      "areas",
      "mocs",
      "feed",
      "sparks",
      "archive",
      ".velmora/content/calendar",
      ".velmora/content/performance",
      ".velmora/content/banks/hooks",
      ".velmora/content/banks/frames",
      ".velmora/content/banks/stories",
    ]);
    expect(WATCHED_FILES).toEqual([
      ".velmora/content/north-star.md",
      ".velmora/today.json",
      ".velmora/meta.json",
      ".velmora/themes.json",
      ".velmora/incubator.json",
      ".velmora/questions.json",
      ".velmora/moc-candidates.json",
      ".velmora/weekly-review.json",
    ]);
  });

  const changes: [string, (v: MemoryVault) => void, boolean][] = [
    ["a note touched in a later second", (v) => v.put("insights/a.md", "", T + 1_000), true],
    ["a note rewritten within the same second", (v) => v.put("insights/a.md", "x", T + 999), false],
    ["a new note", (v) => v.put("ideas/n.md", "", T), true],
    ["a removed note", (v) => v.files.delete("/v/feed/c.md"), true],
    ["a note renamed", (v) => v.files.set("/v/feed/d.md", v.files.get("/v/feed/c.md")!) && v.files.delete("/v/feed/c.md"), true],
    ["a watched state file touched", (v) => v.put(".velmora/today.json", "{}", T + 9_000), true],
    ["a watched state file that appears", (v) => v.put(".velmora/themes.json", "[]", T), true],
    ["a state file that is not watched", (v) => v.put(".velmora/workspace.json", "{}", T + 9_000), false],
    ["a file that is not a note", (v) => v.put("insights/notes.txt", "", T + 9_000), false],
  ];
  it.each(changes)("%s: it differs = %s, exactly when the file-by-file fingerprint does", async (_name, change, changed) => {
    const vault = fixture();
    const before = await takeFingerprint(vault, "/v");
    const slowBefore = await fingerprintFileByFile(vault, "/v");
    change(vault);
    expect((await takeFingerprint(vault, "/v")) !== before).toBe(changed);
    expect((await fingerprintFileByFile(vault, "/v")) !== slowBefore).toBe(changed);
  });
});

describe("takeFingerprint over the host bridge", () => {
  let host: FakeHost;
  let uninstall: () => void;
  beforeEach(() => {
    host = new FakeHost();
    uninstall = host.install();
  });
  afterEach(() => uninstall());

  it("asks the host once per cycle, and changes with what it stands for", async () => {
    for (let i = 0; i < 40; i++) host.fs.put(`/v/insights/n${i}.md`, "");
    host.fs.put("/v/feed/f.md", "");
    host.fs.put("/v/feed/shout.MD", "");
    host.fs.mkdirp("/v/ideas/folder.md");
    host.fs.symlink("/v/ideas/link.md", "/v/feed/f.md");
    host.fs.symlink("/v/ideas/dangling.md", "/v/ideas/gone.md");
    host.fs.put("/v/.velmora/today.json", "{}");
    host.fs.put("/v/.velmora/content/north-star.md", "");

    host.calls.length = 0;
    const print = await takeFingerprint(hostVaultIO, "/v");
    expect(host.calls.map((c) => c.command)).toEqual(["fs.stamp_folders"]);
    expect(await takeFingerprint(hostVaultIO, "/v")).toBe(print);
    host.fs.put("/v/feed/shout.MD", "changed");
    expect(await takeFingerprint(hostVaultIO, "/v")).toBe(print);
    host.fs.put("/v/ideas/new.md", "");
    expect(await takeFingerprint(hostVaultIO, "/v")).not.toBe(print);
  });
});

describe("filesUnchanged", () => {
  afterEach(() => vi.useRealTimers());

  it("counts a file as unchanged only with the same entry and a time at least two seconds before the earlier fingerprint", async () => {
    const today = ".velmora/today.json";
    // The file's time (ms from T, null: absent) when the earlier fingerprint is taken at T, and ten seconds later.
    const cases: [string, number | null, number | null, boolean][] = [
      ["the same time, a minute before", -60_000, -60_000, true],
      ["absent both times", null, null, true],
      ["the same time, in the second the fingerprint was taken (a rewrite in that second keeps it)", 0, 0, false],
      ["the same time, in the second before", -1_000, -1_000, false],
      ["a later time", -60_000, 5_000, false],
      ["gone since", -60_000, null, false],
      ["new since", null, 5_000, false],
    ];
    vi.useFakeTimers();
    for (const [what, before, now, unchanged] of cases) {
      const vault = new MemoryVault("/v");
      vi.setSystemTime(T);
      if (before !== null) vault.put(today, "{}", T + before);
      const earlier = await takeFingerprintWithFiles(vault, "/v");
      vi.setSystemTime(T + 10_000);
      const fresh = new MemoryVault("/v");
      if (now !== null) fresh.put(today, "{}", T + now);
      const later = await takeFingerprintWithFiles(fresh, "/v");
      expect(filesUnchanged(earlier, later).has(today), what).toBe(unchanged);
    }
  });
});
