// End-to-end checks of the Sync section and the sync button on the real program against a loopback moto server:
// the new-bucket wizard writes sync-config.json and sync.key; the host's texts show for a missing bucket and a wrong
// passphrase; a remembered key unlocks by itself after a restart and is forgotten again; a folder 2,100 levels deep
// is held and named, before and after a restart, and never brings the program down; clean-up and reset report
// their results on data that sync_now put in the bucket; a second instance joins by the pairing code the first one
// shows. The checks that need background sync's events run once the host has them (see `hostHas` below) and say so
// while it does not.
//
//   node sync-setup.e2e.mjs --binary <velmora> --driver <WebKitWebDriver> --s3-server <moto state folder>
//        [--screenshots <folder>]
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { KEY, Program, S3TestServer, TestRun, expectEqual, expectTrue, programOptions, sleep } from "./harness.mjs";

const { binary, driverPath, shots, option } = programOptions("sync-setup.e2e.mjs");
const serverDir = option("--s3-server");
if (!serverDir) {
  console.error("usage: sync-setup.e2e.mjs ... --s3-server <folder with the started server's server.conf>");
  process.exit(2);
}
const server = new S3TestServer(serverDir);
const run = new TestRun({ timeoutMs: 440000 });
const scratch = run.scratch("velmora-sync-e2e-");
// Clean-up spares content younger than an hour (a pass may be about to commit it); this run's objects are all fresh.
// Pairing offers bind the LAN address; the test-only setting keeps device A's offers on loopback.
const PAIRING_ON_LOOPBACK = { VELMORA_TEST_PAIRING_LOOPBACK: "1" };
const install = scratch.installation("device-a", {
  ...server.programEnv(),
  VELMORA_TEST_GC_MIN_AGE_SECS: "0",
  ...PAIRING_ON_LOOPBACK,
});
const vaultDir = scratch.folder("Synced Vault");

const BUCKET = `e2e-sync-${process.pid}-${Date.now()}`;
const ACCOUNT = "e2eaccount";
const PASSPHRASE = "correct horse battery staple";
// moto runs without authentication: any key pair is accepted, so the test uses its own, recognisable ones.
const ACCESS_KEY = "E2EACCESSKEYID";
const SECRET_KEY = "e2e-Secret-Access-Key-9f3c";
const START = "2026-03-02T09:00:00Z";

let app;
const launch = async () => {
  app = await Program.launch({ binary, driverPath, env: install.env, shots, clock: START });
  await app.find("[data-testid=app-shell], .picker-screen");
};
run.onCleanup((hung) => app?.quit(hung));
const check = (name, fn) => run.check(name, fn);
const pending = (name, why) => console.log(`pending ${name} (${why})`);

const fill = (label, text) => app.fillSyncField(label, text);
const openSync = () => app.openSyncSettings();
const statusLine = () => app.textOf(".sync-status-line");
const syncNow = () => app.invoke("sync_now", { vaultPath: vaultDir });
/** Whether the host has a command's body yet (the ones not built answer "… is not available yet"). */
async function hostHas(command, args) {
  const answer = await app.invoke(command, args);
  return !String(answer.error ?? "").includes("is not available yet");
}
// The vault's files that travel: all but this device's own sync files, which a pass never uploads.
const DEVICE_FILES = [
  "sync.key",
  "device-id",
  "sync-state.json",
  "sync-hash-cache.json",
  "change-journal.json",
  "session-queue.json",
  "sync-pending-merges.json",
  "starter-notes.json",
  "sync-pass.lock",
].map((name) => `.velmora/${name}`);
function syncedFileCount(dir) {
  return readdirSync(dir, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => join(entry.parentPath ?? entry.path, entry.name).slice(dir.length + 1).replaceAll("\\", "/"))
    .filter((path) => !DEVICE_FILES.includes(path)).length;
}
/** Makes `levels` folders named "d" nested below `folder` (deeper than a path the system takes at once), with a note at the bottom. */
function makeNestedFolders(folder, levels) {
  const script = [
    "import os, sys",
    "os.makedirs(sys.argv[1], exist_ok=True)",
    "fd = os.open(sys.argv[1], os.O_RDONLY | os.O_DIRECTORY)",
    "for _ in range(int(sys.argv[2])):",
    "    os.mkdir('d', dir_fd=fd)",
    "    next_fd = os.open('d', os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)",
    "    os.close(fd)",
    "    fd = next_fd",
    "note = os.open('bottom.md', os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd)",
    "os.write(note, b'two thousand folders down')",
  ].join("\n");
  execFileSync("python3", ["-c", script, folder, String(levels)]);
}

async function unlockInSettings(passphrase, { remember = false } = {}) {
  await openSync();
  await app.replaceText(".sync-passphrase", passphrase);
  const ticked = await app.execute("return document.querySelector('.sync-check input').checked;");
  if (ticked !== remember) await app.click(".sync-check input");
  await app.clickButton("Unlock");
}

try {
  await server.createBucket(BUCKET);
  await launch();
  await app.createVault(vaultDir);

  await check("without settings the Sync section opens on the chooser", async () => {
    await openSync();
    await app.find("[data-testid=sync-setup-chooser]");
    expectEqual(await app.exists(".wizard-chooser .wizard-back"), false, "no Cancel");
  });

  await check("the new-bucket wizard shows the store's text for a missing bucket, and what to check", async () => {
    await app.click(".wizard-card:nth-child(2)");
    await app.clickButton("I have an account →");
    await fill("Bucket name", `${BUCKET}-missing`);
    await fill("Account ID", ACCOUNT);
    await app.clickButton("Next →");
    await fill("Access Key ID", ACCESS_KEY);
    await fill("Secret Access Key", SECRET_KEY);
    await app.screenshot("sync-wizard-light");
    await app.clickButton("Verify & continue →");
    await app.eventually(async () => expectEqual(await app.textOf(".wizard-error .explained-error-detail"), "store: HTTP 404: LIST", "error box"));
    expectEqual(await app.textOf(".wizard-error .explained-error-message"), "Bucket not found · check Settings", "what it means");
    expectTrue((await app.textOf(".wizard-error .explained-error-instruction")).includes("Check the bucket name and the Account ID"), "what to check");
  });

  await check("finishing the wizard writes sync-config.json and sync.key and unlocks", async () => {
    await app.clickButton("← Back");
    await fill("Bucket name", BUCKET);
    await app.clickButton("Next →");
    await app.clickButton("Verify & continue →");
    await app.find("[data-testid=new-bucket-wizard][data-step='4']");
    await fill("Passphrase", PASSPHRASE);
    await fill("Confirm passphrase", PASSPHRASE);
    await app.clickButton("Finish setup ✓");
    await app.eventually(async () => expectEqual(await statusLine(), `Connected — ${BUCKET}`, "status"));
    const config = JSON.parse(readFileSync(join(vaultDir, ".velmora", "sync-config.json"), "utf8"));
    expectEqual(
      config,
      { bucket: BUCKET, account_id: ACCOUNT, access_key_id: ACCESS_KEY, secret_key: SECRET_KEY, poll_interval_secs: 5, watch_debounce_secs: 2 },
      "sync-config.json",
    );
    const key = JSON.parse(readFileSync(join(vaultDir, ".velmora", "sync.key"), "utf8"));
    expectEqual(Object.keys(key).sort(), ["argon2_salt", "ciphertext", "nonce"], "sync.key");
    const page = await app.execute("return document.body.innerHTML + JSON.stringify({ ...localStorage });");
    expectTrue(!page.includes(SECRET_KEY) && !page.includes(PASSPHRASE), "the secret key and the passphrase are neither shown nor stored");
  });

  await check("a pass puts the vault in the bucket; the sync button shows its counts", async () => {
    // The unlock started background sync, whose first pass may have put the vault in the bucket already; sync_now
    // waits for it and then finds only what is left.
    const pass = await syncNow();
    expectTrue(pass.value !== undefined, `sync_now answered ${JSON.stringify(pass)}`);
    const keys = await server.listKeys(BUCKET);
    expectTrue(keys.some((k) => k.startsWith("manifests/m")) && keys.some((k) => k.startsWith("content/")), `bucket keys ${keys}`);
    // A result with counts of its own, as background sync reports one.
    const shown = { uploaded: 3, downloaded: 1, conflicts: [], deleted_local: 0, deleted_remote: 0 };
    await app.execute("window.__VELMORA__.emit('sync-poll-status', { status: 'success', result: arguments[0] }); return null;", [shown]);
    await app.eventually(async () => {
      expectEqual(await app.attribute("[data-testid=sync-button]", "data-status"), "success", "status");
      expectEqual(await app.textOf(".topbar-sync-counts"), "↑3 ↓1", "counts");
    });
    await app.screenshot("topbar-sync-success-light");
  });

  if (await hostHas("set_auto_sync", { vaultPath: vaultDir, intervalSecs: 0 })) {
    await check("after an unlock background sync's first pass shows on the indicator", async () => {
      writeFileSync(join(vaultDir, "literature", "poller.md"), "# Picked up by the poller\n");
      await app.invoke("forget_keychain_key", { vaultPath: vaultDir });
      await unlockInSettings(PASSPHRASE);
      await app.eventually(async () => {
        const title = await app.attribute("[data-testid=sync-button]", "title");
        if (!/^(↑\d+ ↓\d+|Synced) · \d\d:\d\d/.test(title ?? "")) throw new Error(`sync button reads ${JSON.stringify(title)}`);
      });
    });
  } else {
    pending("after an unlock background sync's first pass shows on the indicator", "set_auto_sync is not available yet");
  }

  await check("a wrong passphrase shows the host's text, in Settings and in the sync button's panel", async () => {
    await openSync();
    await app.clickButton("Forget");
    await app.eventually(async () => expectEqual(await statusLine(), `Locked — ${BUCKET}`, "status"));
    await unlockInSettings("not the passphrase");
    await app.eventually(async () =>
      expectEqual(await app.textOf("[data-testid=unlock-error]"), "crypto: decryption failed — wrong passphrase?", "Settings"),
    );
    await app.click("[data-testid=sync-button]");
    await app.type(".topbar-passphrase-field", "still wrong");
    await app.keys(KEY.ENTER);
    await app.eventually(async () => expectEqual(await app.textOf(".topbar-popover-error"), "decryption failed — wrong passphrase?", "popover"));
    await app.screenshot("topbar-passphrase-light");
    await app.setTheme("dark");
    await app.screenshot("topbar-passphrase-dark");
    await app.setTheme("light");
    await app.clickButton("Cancel", { within: "[data-testid=passphrase-popover]" });
  });

  await check("a remembered key unlocks by itself after a restart", async () => {
    await unlockInSettings(PASSPHRASE, { remember: true });
    await app.eventually(async () => expectEqual(await statusLine(), `Connected — ${BUCKET}`, "status"));
    await app.quit();
    await launch();
    // The notice shows for a few seconds only: read it while it is there.
    await app.eventually(
      async () => expectEqual(await app.textOf("[data-testid=keychain-notice]"), "Unlocked from keychain", "notice"),
    );
    // The unlock started background sync, whose first pass shows on the indicator.
    await app.eventually(async () => {
      const title = await app.attribute("[data-testid=sync-button]", "title");
      if (!/^(↑\d+ ↓\d+|Synced) · \d\d:\d\d/.test(title ?? "")) throw new Error(`sync button reads ${JSON.stringify(title)}`);
    });
    await openSync();
    expectEqual(await statusLine(), `Connected — ${BUCKET}`, "Settings status");
    expectTrue((await syncNow()).value !== undefined, "the host holds the key");
  });

  await check("a folder 2,100 levels deep in the vault is a held path, never a crash, across a restart", async () => {
    const deep = join(vaultDir, "deep");
    // Node's own removal recurses once per level and runs out of stack there: the system's rm does not.
    const removeDeep = () => execFileSync("rm", ["-rf", deep]);
    makeNestedFolders(deep, 2100);
    try {
      const heldFolder = ["deep", ...Array(255).fill("d")].join("/");
      const heldText = `io: a folder nested more than 256 levels deep cannot be synced (path: ${heldFolder})`;
      const pass = await syncNow();
      expectEqual(pass.value?.held, [{ path: heldFolder, error: heldText }], `sync_now answered ${JSON.stringify(pass).slice(0, 300)}`);
      // The background pass tells the indicator.
      expectEqual(await app.invoke("trigger_sync", {}), { value: null }, "trigger_sync");
      const heldShown = async () =>
        app.eventually(async () => {
          const lines = ((await app.attribute("[data-testid=sync-button]", "title")) ?? "").split("\n");
          expectEqual(lines[0], "1 file not synced · click for details", "the indicator");
          expectTrue(lines.some((line) => line.includes("nested more than 256 levels deep")), `the reason: ${lines}`);
        });
      await heldShown();
      // The next start unlocks by itself and its first pass meets the folder again.
      await app.quit();
      await launch();
      await app.eventually(
        async () => expectEqual(await app.textOf("[data-testid=keychain-notice]"), "Unlocked from keychain", "notice"),
      );
      await heldShown();
      await sleep(3000);
      expectEqual(await app.execute("return 1;"), 1, "the program still answers");
      await app.screenshot("topbar-held-deep-folder-light");
      removeDeep();
      expectEqual((await syncNow()).value?.held, undefined, "nothing held once the folder is gone");
    } finally {
      removeDeep();
    }
    await openSync();
  });

  await check("a forgotten key is gone after the next restart", async () => {
    await app.clickButton("Forget");
    await app.eventually(async () => expectEqual(await statusLine(), `Locked — ${BUCKET}`, "status"));
    expectEqual(await syncNow(), { error: "Call unlock_sync first before syncing." }, "sync_now after Forget");
    await app.quit();
    await launch();
    await sleep(1500);
    expectEqual(await app.exists("[data-testid=keychain-notice]"), false, "no notice");
    expectEqual(await app.attribute("[data-testid=sync-button]", "title"), "Click to unlock sync", "tooltip");
  });

  await check("clean-up removes what no manifest references and reports it", async () => {
    await unlockInSettings(PASSPHRASE);
    await app.eventually(async () => expectEqual(await statusLine(), `Connected — ${BUCKET}`, "status"));
    await server.putObject(BUCKET, "content/e2e-orphan", Buffer.alloc(2 * 1024 * 1024, 7));
    await app.clickButton("Clean up");
    // Earlier passes may have left older versions of the vault's state files behind too: at least the orphan goes.
    const text = await app.eventually(async () => {
      const shown = await app.textOf("[data-testid=cleanup-result]");
      if (!shown) throw new Error("no result yet");
      return shown;
    });
    const [, removed, freed] = /^Done — (\d+) blobs removed, (\d+\.\d) MB freed$/.exec(text) ?? [];
    expectTrue(Number(removed) >= 1 && freed === "2.0", `result ${JSON.stringify(text)}`);
    expectEqual((await server.listKeys(BUCKET)).includes("content/e2e-orphan"), false, "orphan gone");
  });

  await check("reset empties the bucket, uploads the vault again and reports both counts", async () => {
    // Background sync would change the bucket between the count and the reset: stop it, and let a pass it had under
    // way end (sync_now waits for the sync lock).
    await app.invoke("set_auto_sync", { vaultPath: vaultDir, intervalSecs: 0 });
    await app.invoke("set_file_watch", { vaultPath: vaultDir, debounceSecs: 0 });
    await syncNow();
    const before = (await server.listKeys(BUCKET)).length;
    await app.type("input[placeholder='Type RESET to confirm']", "RESET");
    await app.clickButton("Reset cloud");
    const text = await app.eventually(async () => {
      const shown = await app.textOf("[data-testid=reset-result]");
      if (!shown) throw new Error("no result yet");
      return shown;
    }, 60000);
    expectEqual(text, `Done — ${before} objects removed, ${syncedFileCount(vaultDir)} files re-uploaded. Re-pair mobile now.`, "result");
    expectEqual(await app.execute("return document.querySelector(\"input[placeholder='Type RESET to confirm']\").value;"), "", "field emptied");
    expectTrue((await server.listKeys(BUCKET)).length > 0, "vault uploaded again");
    expectEqual(await app.invoke("set_auto_sync", { vaultPath: vaultDir, intervalSecs: 5 }), { value: null }, "poller restarted");
    expectEqual(await app.invoke("set_file_watch", { vaultPath: vaultDir, debounceSecs: 2 }), { value: null }, "watcher restarted");
    for (const theme of ["light", "dark"]) {
      await app.setTheme(theme);
      await app.screenshot(`settings-sync-unlocked-${theme}`);
    }
    await app.setTheme("light");
  });

  await check("two instances pair: the code shown on one configures the other, and a note follows", async () => {
    await pairSecondDevice();
  });
} catch (error) {
  run.fail("session", error);
} finally {
  await run.finish(app ? [app] : []);
}

/**
 * Device A shows a pairing offer; a second instance with its own installation and vault types the address and code
 * into its pairing form, gets the bucket settings, and receives a note that A writes afterwards.
 */
async function pairSecondDevice() {
  const installB = scratch.installation("device-b", { ...server.programEnv(), ...PAIRING_ON_LOOPBACK });
  const vaultB = scratch.folder("Paired Vault");
  await openSync();
  await app.clickButton("Show pairing code");
  await app.find("[data-testid=pairing-offer]");
  // The offer lasts ten minutes from its making; a busy machine may take a second or more to draw it.
  const countdown = await app.textOf("[data-testid=pairing-countdown]");
  if (!/^(10:00|9:[0-5]\d)$/.test(countdown)) throw new Error(`countdown: expected 10:00 or a little less, got "${countdown}"`);
  expectEqual(await app.execute("return document.querySelector('[data-testid=pairing-qr]').tagName.toLowerCase();"), "svg", "QR code");
  await app.screenshot("settings-pairing-offer");
  const token = await app.textOf("[data-testid=pairing-token]");
  const address = await app.textOf("[data-testid=pairing-address]");

  const b = await Program.launch({ binary, driverPath, env: installB.env, shots, clock: START, name: "device-b" });
  run.onCleanup((hung) => b.quit(hung));
  await b.createVault(vaultB);
  // The code typed in lower case, as a user might: the form takes it in upper case.
  await b.joinByPairingCode(address, token.toLowerCase(), "device b passphrase");
  await b.eventually(async () => expectEqual(await b.textOf(".sync-status-line"), `Connected — ${BUCKET}`, "B's status"));
  const configB = JSON.parse(readFileSync(join(vaultB, ".velmora", "sync-config.json"), "utf8"));
  expectEqual([configB.bucket, configB.account_id], [BUCKET, ACCOUNT], "B's settings");

  writeFileSync(join(vaultDir, "literature", "from-a.md"), "# Written on device A\n");
  await syncNow();
  await b.eventually(async () => {
    await b.invoke("sync_now", { vaultPath: vaultB });
    if (!existsSync(join(vaultB, "literature", "from-a.md"))) throw new Error("note not on B yet");
  }, 60000);
  expectEqual(readFileSync(join(vaultB, "literature", "from-a.md"), "utf8"), "# Written on device A\n", "note on B");
  await b.quit();
}
