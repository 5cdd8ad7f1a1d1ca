import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import * as bridge from "./hostBridge";
import { FakeHost } from "./testing/fakeHost";
import { HOST_COMMANDS } from "./hostCommands";

let host: FakeHost;
let uninstall: () => void;

beforeEach(() => {
  host = new FakeHost();
  uninstall = host.install();
});

afterEach(() => {
  uninstall();
  vi.restoreAllMocks();
});

function useUserAgent(ua: string) {
  vi.spyOn(navigator, "userAgent", "get").mockReturnValue(ua);
}
const LINUX_UA = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)";
const WINDOWS_UA = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/120.0";

describe("command wrappers", () => {
  const form: bridge.SyncConfigForm = {
    bucket: "b",
    accountId: "acc",
    accessKeyId: "key",
    secretKey: "secret",
    pollIntervalSecs: 7,
    watchDebounceSecs: 3,
  };
  const cases: [string, () => Promise<unknown>, string, unknown][] = [
    ["pickFolder", () => bridge.pickFolder(), "pick_folder", undefined],
    ["pickFile", () => bridge.pickFile(), "pick_file", undefined],
    ["checkVault", () => bridge.checkVault("C:\\V\\"), "check_vault", { path: "C:\\V\\" }],
    ["openVaultScope", () => bridge.openVaultScope("/v"), "open_vault_scope", { path: "/v" }],
    ["initVault", () => bridge.initVault("/v"), "init_vault", { path: "/v" }],
    ["vaultSize", () => bridge.vaultSize("/v"), "vault_size", { path: "/v" }],
    ["openPath", () => bridge.openPath("/v/a b"), "open_path", { path: "/v/a b" }],
    [
      "saveSyncConfig",
      () => bridge.saveSyncConfig("/v", form),
      "save_sync_config",
      {
        vaultPath: "/v",
        config: {
          bucket: "b",
          account_id: "acc",
          access_key_id: "key",
          secret_key: "secret",
          poll_interval_secs: 7,
          watch_debounce_secs: 3,
        },
      },
    ],
    ["unlockSync", () => bridge.unlockSync("/v", "pw", true), "unlock_sync", { vaultPath: "/v", passphrase: "pw", remember: true }],
    ["syncNow", () => bridge.syncNow("/v"), "sync_now", { vaultPath: "/v" }],
    ["triggerSync", () => bridge.triggerSync(), "trigger_sync", undefined],
    ["gcBlobs", () => bridge.gcBlobs("/v"), "gc_blobs", { vaultPath: "/v" }],
    ["resetSyncCloud", () => bridge.resetSyncCloud("/v"), "reset_sync_cloud", { vaultPath: "/v" }],
    ["setAutoSync", () => bridge.setAutoSync("/v", 30), "set_auto_sync", { vaultPath: "/v", intervalSecs: 30 }],
    ["setFileWatch", () => bridge.setFileWatch("/v", 4), "set_file_watch", { vaultPath: "/v", debounceSecs: 4 }],
    ["tryAutoUnlock", () => bridge.tryAutoUnlock("/v"), "try_auto_unlock", { vaultPath: "/v" }],
    ["forgetKeychainKey", () => bridge.forgetKeychainKey("/v"), "forget_keychain_key", { vaultPath: "/v" }],
    [
      "validateR2Config",
      () => bridge.validateR2Config("b", "acc", "key", "secret"),
      "validate_r2_config",
      { bucket: "b", accountId: "acc", accessKeyId: "key", secretKey: "secret" },
    ],
    ["generatePairingPayload", () => bridge.generatePairingPayload("/v"), "generate_pairing_payload", { vaultPath: "/v" }],
    ["cancelPairing", () => bridge.cancelPairing(), "cancel_pairing", undefined],
    [
      "receivePairing",
      () => bridge.receivePairing("/v", "192.168.1.2", 4567, "ABC123", "pw"),
      "receive_pairing",
      { vaultPath: "/v", ip: "192.168.1.2", port: 4567, token: "ABC123", passphrase: "pw" },
    ],
  ];

  it.each(cases)("%s sends exactly its command and argument object", async (_name, call, command, args) => {
    host.handle(command as never, (() => "answer") as never);
    await expect(call()).resolves.toBe("answer");
    expect(host.calls).toEqual([{ command, args, label: "main" }]);
  });

  it("covers every host command", () => {
    expect(new Set(cases.map((c) => c[2]))).toEqual(new Set(HOST_COMMANDS));
  });

  it.each([
    ["an Error", () => new Error("store: HTTP 403: LIST")],
    ["a plain text", () => "store: HTTP 403: LIST"],
  ])("rejects with the host's message unchanged when the host rejects with %s", async (_kind, make) => {
    host.handle("validate_r2_config", () => {
      throw make();
    });
    await expect(bridge.validateR2Config("b", "a", "k", "s")).rejects.toBe("store: HTTP 403: LIST");
  });

  it("sync events reach their listeners with the payload only", () => {
    const seen: unknown[] = [];
    const stop = bridge.onSyncPollStatus((s) => seen.push(s));
    const stopKeychain = bridge.onSyncKeychainStatus((s) => seen.push(s));
    host.emit("sync-poll-status", { status: "error", error: "store: HTTP 403: LIST" });
    host.emit("sync-keychain-status", { status: "unlocked" });
    stop();
    stopKeychain();
    host.emit("sync-poll-status", { status: "error", error: "late" });
    expect(seen).toEqual([{ status: "error", error: "store: HTTP 403: LIST" }, { status: "unlocked" }]);
  });

  it("texts from the host are cut to a length the page can show: a command's error and a sync error", async () => {
    const long = `io: ${"p".repeat(100_000)}`;
    host.handle("vault_size", () => {
      throw long;
    });
    await expect(bridge.vaultSize("/v")).rejects.toBe(`${long.slice(0, 2000)}…`);
    const seen: unknown[] = [];
    const stop = bridge.onSyncPollStatus((s) => seen.push(s));
    host.emit("sync-poll-status", { status: "error", error: long });
    stop();
    expect(seen).toEqual([{ status: "error", error: `${long.slice(0, 2000)}…` }]);
  });

  it("rejects with a clear text outside the host", async () => {
    uninstall();
    await expect(bridge.checkVault("/v")).rejects.toBe("The host bridge is not available in this window");
  });
});

describe("normPath", () => {
  it.each([
    [LINUX_UA, "/home/u/Vault/", "/home/u/Vault"],
    [LINUX_UA, "/home/u/Vault///", "/home/u/Vault"],
    [LINUX_UA, "/", ""],
    [LINUX_UA, "/home/u/a\\b", "/home/u/a\\b"],
    [LINUX_UA, "/home/u/a\\", "/home/u/a\\"],
    [WINDOWS_UA, "C:\\Vault\\insights\\", "C:/Vault/insights"],
    [WINDOWS_UA, "C:\\Vault\\", "C:/Vault"],
    [WINDOWS_UA, "/", ""],
  ])("on %s turns %j into %j", (ua, input, expected) => {
    useUserAgent(ua);
    expect(bridge.normPath(input)).toBe(expected);
  });
});

describe("file helpers", () => {
  beforeEach(() => useUserAgent(LINUX_UA));

  it("readFile and writeFile normalise the path and pass text through", async () => {
    host.fs.mkdirp("/v/feed");
    await bridge.writeFile("/v/feed/a.md/", "héllo");
    expect(host.fs.readFile("/v/feed/a.md")).toBe("héllo");
    await expect(bridge.readFile("/v/feed/a.md")).resolves.toBe("héllo");
  });

  it("file errors reach the caller unchanged", async () => {
    await expect(bridge.readFile("/missing.md")).rejects.toBe("No such file or directory (os error 2)");
    await expect(bridge.deleteFile("/missing.md")).rejects.toBe("No such file or directory (os error 2)");
    await expect(bridge.writeFile("/no/such/folder/a.md", "x")).rejects.toBe("No such file or directory (os error 2)");
  });

  it("listDir keeps only the folder's .md files", async () => {
    host.fs.put("/v/insights/a.md", "");
    host.fs.put("/v/insights/b.txt", "");
    host.fs.put("/v/insights/c.MD", "");
    host.fs.mkdirp("/v/insights/d.md");
    await expect(bridge.listDir("/v/insights/")).resolves.toEqual(["/v/insights/a.md"]);
  });

  it("listDir answers an empty list silently for a missing folder and logs any other failure", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(bridge.listDir("/v/missing")).resolves.toEqual([]);
    expect(error).not.toHaveBeenCalled();

    host.handle("fs.list_files", () => {
      throw "Permission denied (os error 13)";
    });
    await expect(bridge.listDir("/v/locked/")).resolves.toEqual([]);
    expect(error).toHaveBeenCalledTimes(1);
    expect(error.mock.calls[0]).toEqual(['listDir: unexpected error reading "/v/locked":', "Permission denied (os error 13)"]);
  });

  it("readJsonFile answers null: silently for a missing file, with one warning for bad JSON", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await expect(bridge.readJsonFile("/v/.velmora/none.json")).resolves.toBeNull();
    expect(warn).not.toHaveBeenCalled();
    host.fs.put("/v/.velmora/bad.json", "{");
    await expect(bridge.readJsonFile("/v/.velmora/bad.json")).resolves.toBeNull();
    expect(warn).toHaveBeenCalledTimes(1);
    expect(warn.mock.calls[0]).toEqual(['readJsonFile: JSON parse error in "/v/.velmora/bad.json"']);
    // The parser's message may quote the file's text (a secret key): only the path is logged.
    host.fs.put("/v/.velmora/sync-config.json", '{"secret_key": "s3cr3t-value" oops}');
    await expect(bridge.readJsonFile("/v/.velmora/sync-config.json")).resolves.toBeNull();
    expect(warn.mock.calls[1]).toEqual(['readJsonFile: JSON parse error in "/v/.velmora/sync-config.json"']);
    expect(JSON.stringify(warn.mock.calls)).not.toContain("s3cr3t");
    host.fs.put("/v/.velmora/ok.json", '{"a":[1]}');
    await expect(bridge.readJsonFile("/v/.velmora/ok.json")).resolves.toEqual({ a: [1] });
  });

  it("writeJsonFile writes two-space JSON in the value's key order without a final newline", async () => {
    host.fs.mkdirp("/v/.velmora");
    await bridge.writeJsonFile("/v/.velmora/x.json", { z: 1, a: { b: [] } });
    expect(host.fs.readFile("/v/.velmora/x.json")).toBe('{\n  "z": 1,\n  "a": {\n    "b": []\n  }\n}');
  });

  it("ensureDir creates missing parents and leaves anything existing alone", async () => {
    await bridge.ensureDir("/v/a/b/");
    expect(host.fs.isDir("/v/a/b")).toBe(true);
    host.fs.put("/v/file", "keep");
    await expect(bridge.ensureDir("/v/file")).resolves.toBeUndefined();
    expect(host.fs.readFile("/v/file")).toBe("keep");
    expect(host.callsOf("fs.mkdir")).toEqual([{ path: "/v/a/b", recursive: true }]);
  });

  it("exists passes the path on as given", async () => {
    host.fs.put("/v/a.md", "");
    await expect(bridge.exists("/v/a.md")).resolves.toBe(true);
    await expect(bridge.exists("/v/a.md/")).resolves.toBe(true);
    expect(host.callsOf("fs.exists")).toEqual([{ path: "/v/a.md" }, { path: "/v/a.md/" }]);
  });

  it("listFileNames answers every name and rejects for a missing folder", async () => {
    host.fs.put("/v/.velmora/daily-logs/2025-01-02.json", "{}");
    host.fs.put("/v/.velmora/daily-logs/notes.txt", "");
    await expect(bridge.listFileNames("/v/.velmora/daily-logs/")).resolves.toEqual(["2025-01-02.json", "notes.txt"]);
    await expect(bridge.listFileNames("/v/none")).rejects.toBe("No such file or directory (os error 2)");
  });

  it("copyFile sends both paths normalised", async () => {
    host.fs.put("/v/a (conflict, d, 2025-01-02).md", "theirs");
    host.fs.put("/v/a.md", "mine");
    await bridge.copyFile("/v/a (conflict, d, 2025-01-02).md", "/v/a.md");
    expect(host.fs.readFile("/v/a.md")).toBe("theirs");
  });

  it("modifiedTime answers the service's time", async () => {
    host.fs.put("/v/a.md", "");
    const t = await bridge.modifiedTime("/v/a.md");
    expect(t).toBe(host.fs.stat("/v/a.md").mtime);
  });
});

describe("readTextFiles", () => {
  it("asks again for what an answer left out, keeps the order, and cuts large files to their head", async () => {
    host.readBatchLimit = 3;
    const paths = Array.from({ length: 2500 }, (_, i) => `/v/n/${i}.md`);
    for (const path of paths) host.fs.put(path, `text ${path}`);
    host.fs.put("/v/n/big.md", "x".repeat(50));
    const read = await bridge.readTextFiles([...paths, "/v/n/none.md", "/v/n/big.md"], 40, 8);
    expect(read.map((r) => r.path)).toEqual([...paths, "/v/n/none.md", "/v/n/big.md"]);
    expect(read[2499]).toMatchObject({ text: "text /v/n/2499.md", whole: true });
    expect(read[2500]).toEqual({ path: "/v/n/none.md", error: "No such file or directory (os error 2)" });
    expect(read[2501]).toMatchObject({ text: "xxxxxxxx", size: 50, whole: false });
    const calls = host.callsOf("fs.read_text_files") as { paths: string[] }[];
    expect(Math.max(...calls.map((c) => c.paths.length))).toBeLessThanOrEqual(1000);
  });

  it("gives every path of a failed call that call's error, and asks nothing for no paths", async () => {
    host.handle("fs.read_text_files", () => {
      throw "the host is gone";
    });
    expect(await bridge.readTextFiles(["/v/a.md", "/v/b.md"], 10, 10)).toEqual([
      { path: "/v/a.md", error: "the host is gone" },
      { path: "/v/b.md", error: "the host is gone" },
    ]);
    const before = host.callsOf("fs.read_text_files").length;
    expect(await bridge.readTextFiles([], 10, 10)).toEqual([]);
    expect(host.callsOf("fs.read_text_files").length).toBe(before);
  });

  it("takes the host's columns index by index, and fails a call whose answer has another form", async () => {
    host.handle("fs.read_text_files", () => ({
      texts: ["caf\ufffd", null],
      sizes: [4, null],
      mtimes: [7, null],
      whole: [true, false],
      errors: { 1: "Permission denied (os error 13)" },
      notUtf8: { 0: "invalid utf-8 sequence of 1 bytes from index 3" },
    }));
    expect(await bridge.readTextFiles(["/v/a.md", "/v/b.md"], 10, 10)).toEqual([
      { path: "/v/a.md", text: "caf\ufffd", size: 4, mtime: 7, whole: true, not_utf8: "invalid utf-8 sequence of 1 bytes from index 3" },
      { path: "/v/b.md", error: "Permission denied (os error 13)" },
    ]);
    const otherForms = [
      [{ path: "/v/a.md", text: "an entry of records" }],
      { texts: ["lists of other lengths"], sizes: [], mtimes: [], whole: [] },
      { texts: [null], sizes: [null], mtimes: [null], whole: [false], errors: {}, notUtf8: {} },
    ];
    for (const answer of otherForms) {
      host.handle("fs.read_text_files", () => answer as never);
      expect(await bridge.readTextFiles(["/v/a.md"], 10, 10)).toEqual([{ path: "/v/a.md", error: "the host answered a read in another form" }]);
    }
  });
});

describe("findFiles", () => {
  beforeEach(() => useUserAgent(LINUX_UA));

  it("walks the whole folder, .velmora included, depth first in listing order", async () => {
    host.fs.put("/v/plan (conflict, x, 2025-01-02)", "");
    host.fs.put("/v/insights/a (conflict, dev-1, 2025-01-02).md", "");
    host.fs.put("/v/insights/a.md", "");
    host.fs.put("/v/insights/deep/er/b (conflict, d, 2025-03-04).md", "");
    host.fs.put("/v/.velmora/today (conflict, d, 2025-01-02).json", "");
    await expect(bridge.findFiles("/v/", " (conflict,")).resolves.toEqual([
      "plan (conflict, x, 2025-01-02)",
      "insights/a (conflict, dev-1, 2025-01-02).md",
      "insights/deep/er/b (conflict, d, 2025-03-04).md",
      ".velmora/today (conflict, d, 2025-01-02).json",
    ]);
  });

  it("skips unreadable folders and does not follow a folder link back up the tree", async () => {
    host.fs.put("/v/a/x (conflict, d, 2025-01-02).md", "");
    host.fs.symlink("/v/a/loop", "/v");
    host.fs.put("/v/locked/y (conflict, d, 2025-01-02).md", "");
    const readDir = host.fs.readDir.bind(host.fs);
    host.fs.readDir = (path) => {
      if (path === "/v/locked") throw "Permission denied (os error 13)";
      return readDir(path);
    };
    await expect(bridge.findFiles("/v", " (conflict,")).resolves.toEqual(["a/x (conflict, d, 2025-01-02).md"]);
  });

  it("answers an empty list for a missing folder", async () => {
    await expect(bridge.findFiles("/nowhere", " (conflict,")).resolves.toEqual([]);
  });
});
