// End-to-end checks of sync going wrong, as a user meets it, with two real program instances on a loopback moto
// server reached through a proxy that the test switches to refuse or hang: a conflict settled on one device leaves
// the other's list at its next pass, and an action on one whose copy is gone says so; a short outage and a hung
// server show as what they are (a hung one as Syncing… from the check's start, then its time-out within one
// request's time) and the error goes with the first pass that succeeds, though nothing changed; files held by a folder
// in their way are listed one per line and clear once it is moved; a
// bucket holding another vault is named so and never asks for the passphrase; a bucket that is gone reads "Bucket
// not found", in the top bar and for a cloud reset alike. The error panel at the smallest window, in both themes.
//
//   node sync-trouble.e2e.mjs --binary <velmora> --driver <WebKitWebDriver> --s3-server <moto state folder>
//        [--screenshots <folder>]
import { existsSync, mkdirSync, readFileSync, renameSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  Program,
  S3TestServer,
  SwitchableProxy,
  TestRun,
  conflictCopiesIn,
  expectEqual,
  expectTrue,
  programOptions,
  sleep,
  vaultFiles,
} from "./harness.mjs";

const { binary, driverPath, shots, option } = programOptions("sync-trouble.e2e.mjs");
const serverDir = option("--s3-server");
if (!serverDir) {
  console.error("usage: sync-trouble.e2e.mjs ... --s3-server <folder with the started server's server.conf>");
  process.exit(2);
}
const server = new S3TestServer(serverDir);
const proxy = await new SwitchableProxy(server.endpoint).start();
const run = new TestRun({ timeoutMs: 700000 });
run.onCleanup(() => proxy.stop());
const scratch = run.scratch("velmora-trouble-e2e-");
// Pairing offers bind the LAN address; the test-only setting keeps them on loopback.
const env = { ...proxy.programEnv(), VELMORA_TEST_PAIRING_LOOPBACK: "1" };
const installA = scratch.installation("device-a", env);
const installB = scratch.installation("device-b", env);
const vaultA = scratch.folder("Vault A");
const vaultB = scratch.folder("Vault B");

const BUCKET = `e2e-trouble-${process.pid}-${Date.now()}`;
const CONFIG = { bucket: BUCKET, account_id: "e2eaccount", access_key_id: "E2EACCESSKEYID", secret_key: "e2e-secret-7d21" };
const PASSPHRASE_A = "device a passphrase";
const PASSPHRASE_B = "device b passphrase";
const SLOW = 90000;
const OTHER_VAULT = "Bucket holds another vault · pair or choose another bucket";
const NOT_FOUND = "Bucket not found · check Settings";
const TIMED_OUT = "Sync timed out · will retry";
const OFFLINE = "No internet connection";

let a;
let b;
run.onCleanup((hung) => a?.quit(hung));
run.onCleanup((hung) => b?.quit(hung));
// Each check leaves the bucket answering and background sync running on both devices, whatever became of it.
const check = (name, fn) =>
  run.check(name, async () => {
    try {
      await fn();
    } finally {
      proxy.switchTo("pass");
      if (a && b && !setUp.pending) {
        await a.setBackgroundSync(vaultA, true);
        await b.setBackgroundSync(vaultB, true);
      }
    }
  });
const setUp = { pending: true };

const read = (dir, relative) => readFileSync(join(dir, relative), "utf8");
/** The vault's notes and their texts (the sync side's own files left out), to tell that nothing was touched. */
const notesOf = (dir) =>
  Object.fromEntries(vaultFiles(dir).filter((path) => path.endsWith(".md")).sort().map((path) => [path, read(dir, path)]));

const syncNow = async (app, vault) => {
  const pass = await app.invoke("sync_now", { vaultPath: vault });
  expectTrue(pass.value !== undefined, `sync_now answered ${JSON.stringify(pass)}`);
  return pass.value;
};
/** The sync button's tooltip, line by line. */
const tooltip = async (app) => ((await app.attribute("[data-testid=sync-button]", "title")) ?? "").split("\n");
const status = (app) => app.attribute("[data-testid=sync-button]", "data-status");

/**
 * A file changed on both devices that sync cannot merge, listed on both: B's pass keeps its version and writes A's
 * beside it (its list opens), and A's pass brings the copy, which A's list then holds. Background sync runs on both
 * afterwards. Answers the copy's vault-relative path.
 */
async function conflictOn(path) {
  await a.setBackgroundSync(vaultA, false);
  await b.setBackgroundSync(vaultB, false);
  for (const vault of [vaultA, vaultB]) mkdirSync(join(vault, path, ".."), { recursive: true });
  writeFileSync(join(vaultA, path), "first version\n");
  await syncNow(a, vaultA);
  await syncNow(b, vaultB);
  expectEqual(read(vaultB, path), "first version\n", `${path} on B`);
  writeFileSync(join(vaultA, path), "changed on device A\n");
  await syncNow(a, vaultA);
  writeFileSync(join(vaultB, path), "changed on device B\n");
  await b.setBackgroundSync(vaultB, true);
  const copy = await b.eventually(async () => {
    const [made] = conflictCopiesIn(vaultB).filter((p) => p.startsWith(path.replace(/\.txt$/, " (conflict,")));
    expectTrue(made !== undefined, "B made the conflict copy");
    expectTrue(await b.exists(`[data-testid=conflict-list] .topbar-conflict-row`), "B's list is open");
    return made;
  }, SLOW);
  await a.setBackgroundSync(vaultA, true);
  await a.eventually(async () => {
    expectTrue(existsSync(join(vaultA, copy)), "the copy reached A");
    expectTrue(await a.exists("[data-testid=conflict-dot]"), "A lists it");
  }, SLOW);
  return copy;
}

/** The Conflicts view, through the sidebar's Views group (closed until opened). */
async function openConflicts(app) {
  if ((await app.shownView()) === "conflicts") return;
  const listed = await app.execute(
    `return [...document.querySelectorAll("nav button .sidebar-item-label")].some((l) => l.textContent === "Conflicts");`,
  );
  if (!listed) await app.clickButton("Views", { within: "nav" });
  await app.goTo("Conflicts", "conflicts");
}

/** Shrinks the window to its smallest size for `fn`, then gives it its size back. */
async function atSmallestWindow(app, fn) {
  const rect = await app.session.cmd("POST", "/window/rect", { width: 300, height: 200 });
  try {
    await app.waitUntil(async () => expectTrue((await app.execute("return window.innerWidth;")) <= rect.width, "the window shrank"));
    await fn(rect);
  } finally {
    await app.session.cmd("POST", "/window/rect", { width: 1100, height: 700 });
  }
}

/** Opens the error panel and checks that it lies inside the window and that its instruction wraps. */
async function errorPanelFits(app, name) {
  await atSmallestWindow(app, async (rect) => {
    if (!(await app.exists("[data-testid=sync-error-popover]"))) await app.click("[data-testid=sync-button]");
    await app.find("[data-testid=sync-error-popover]");
    const box = await app.execute(`
      const panel = document.querySelector('[data-testid=sync-error-popover]').getBoundingClientRect();
      const text = document.querySelector('[data-testid=sync-error-instruction]');
      return { left: panel.left, right: panel.right, bottom: panel.bottom, width: innerWidth, height: innerHeight,
               overflows: text.scrollWidth > text.clientWidth, lines: text.getBoundingClientRect().height / parseFloat(getComputedStyle(text).lineHeight) };`);
    console.log(`     ${name}: window ${rect.width}×${rect.height}, panel ${Math.round(box.left)}–${Math.round(box.right)} × ..${Math.round(box.bottom)}, instruction ${box.lines.toFixed(1)} lines`);
    expectTrue(box.left >= 0 && box.right <= box.width && box.bottom <= box.height, `the panel lies inside the window: ${JSON.stringify(box)}`);
    expectTrue(!box.overflows && box.lines >= 2, `the instruction wraps: ${JSON.stringify(box)}`);
    for (const theme of ["light", "dark"]) {
      await app.setTheme(theme);
      if (!(await app.exists("[data-testid=sync-error-popover]"))) await app.click("[data-testid=sync-button]");
      await app.find("[data-testid=sync-error-popover]");
      await app.screenshot(`${name}-smallest-${theme}`);
    }
    await app.setTheme("light");
  });
}

try {
  await server.createBucket(BUCKET);
  a = await Program.launch({ binary, driverPath, env: installA.env, shots, clock: "2026-03-02T09:00:00Z", name: "device-a" });
  await a.createVault(vaultA);
  b = await Program.launch({ binary, driverPath, env: installB.env, shots, clock: "2026-03-02T10:30:00Z", name: "device-b" });
  await b.createVault(vaultB);

  await check("the two devices share the vault", async () => {
    expectEqual(await a.invoke("save_sync_config", { vaultPath: vaultA, config: CONFIG }), { value: null }, "settings saved");
    await a.openSyncSettings();
    await a.type(".sync-passphrase", PASSPHRASE_A);
    await a.clickButton("Unlock");
    await a.eventually(async () => expectEqual(await a.textOf(".sync-status-line"), `Connected — ${BUCKET}`, "A's status"), SLOW);
    await syncNow(a, vaultA);
    await a.clickButton("Show pairing code");
    await a.find("[data-testid=pairing-offer]");
    const token = await a.textOf("[data-testid=pairing-token]");
    const address = await a.textOf("[data-testid=pairing-address]");
    await b.joinByPairingCode(address, token, PASSPHRASE_B);
    await b.eventually(async () => expectEqual(await b.textOf(".sync-status-line"), `Connected — ${BUCKET}`, "B's status"), SLOW);
    await b.eventually(async () => expectEqual((await syncNow(b, vaultB)).conflicts, [], "B's pass conflicts"), SLOW);
    setUp.pending = false;
  });

  await check("a conflict resolved on one device leaves the list of the other at its next pass", async () => {
    const copy = await conflictOn("files/plan.txt");
    await b.clickButton("Keep mine", { within: "[data-testid=conflict-list] .topbar-conflict-row" });
    await b.eventually(async () => expectEqual(conflictCopiesIn(vaultB), [], "B removed the copy"));
    // B's pass sends the removal; A's pass brings it, and A's list lets the conflict go by itself.
    const settled = Date.now();
    await a.eventually(async () => {
      expectEqual(existsSync(join(vaultA, copy)), false, "the copy is gone on A");
      expectEqual(await a.exists("[data-testid=conflict-dot]"), false, "A's conflict dot");
    }, SLOW);
    console.log(`     A's list let the conflict go ${((Date.now() - settled) / 1000).toFixed(1)} s after B kept its version`);
    await openConflicts(a);
    await a.eventually(async () => expectEqual(await a.textOf(".conflicts-count"), "0 unresolved", "A's Conflicts view"));
  });

  await check("Keep Theirs on a conflict settled elsewhere says so in the view and changes nothing", async () => {
    const copy = await conflictOn("files/budget.txt");
    await a.setBackgroundSync(vaultA, false);
    await openConflicts(a);
    await a.click(`.conflicts-row[data-copy="${copy}"]`);
    await a.eventually(async () => expectEqual(await a.textOf("[data-testid=conflict-theirs]"), "changed on device A\n", "their pane"));
    // B keeps its version; A takes the settled state through a pass its view does not hear of.
    await b.clickButton("Keep mine", { within: "[data-testid=conflict-list] .topbar-conflict-row" });
    await b.eventually(async () => expectEqual(conflictCopiesIn(vaultB), [], "B removed the copy"));
    await a.eventually(async () => {
      await syncNow(a, vaultA);
      expectEqual(existsSync(join(vaultA, copy)), false, "the copy is gone on A");
    }, SLOW);
    const before = read(vaultA, "files/budget.txt");
    await a.clickButton("Keep Theirs");
    await a.eventually(
      async () =>
        expectEqual(
          await a.textOf("[data-testid=conflict-notice]"),
          "“budget.txt” was already resolved elsewhere — its conflict copy is gone, so it left the list.",
          "the view's notice",
        ),
    );
    expectEqual(await a.exists(`.conflicts-row[data-copy="${copy}"]`), false, "the row is gone");
    expectEqual(read(vaultA, "files/budget.txt"), before, "nothing was written");
    expectEqual(await a.exists("[data-testid=conflict-dot]"), false, "no conflict dot");
    await a.screenshot("conflicts-settled-elsewhere-light");
  });

  await check("a short outage shows as no connection, and the first pass that succeeds clears it though nothing changed", async () => {
    await a.eventually(async () => expectTrue((await status(a)) !== "error", "A starts without an error"), SLOW);
    proxy.switchTo("refuse");
    await a.eventually(async () => {
      expectEqual(await status(a), "error", "A's status");
      expectEqual((await tooltip(a))[0], OFFLINE, "A's tooltip");
    }, SLOW);
    const notes = notesOf(vaultA);
    proxy.switchTo("pass");
    const back = Date.now();
    await a.eventually(async () => {
      expectTrue((await status(a)) !== "error", "the error went");
      expectEqual(await a.exists(".lucide-cloud-off"), false, "no cloud-off icon");
    });
    console.log(`     the error went ${((Date.now() - back) / 1000).toFixed(1)} s after the bucket answered again`);
    expectEqual(notesOf(vaultA), notes, "nothing changed in the vault meanwhile");
  });

  await check("files held by a folder in their way are listed one per line, Settings says the pass completed, and moving the folder clears them", async () => {
    const held = ["files/held-one.txt", "files/held-two.txt"];
    await b.setBackgroundSync(vaultB, false);
    mkdirSync(join(vaultA, "files"), { recursive: true });
    for (const path of held) writeFileSync(join(vaultA, path), `${path} from A\n`);
    await syncNow(a, vaultA);
    // On B, a folder of the user's files stands where each goes.
    for (const path of held) {
      mkdirSync(join(vaultB, path), { recursive: true });
      writeFileSync(join(vaultB, path, "inside.txt"), `B's file inside ${path}\n`);
    }
    await b.setBackgroundSync(vaultB, true);
    await b.eventually(async () => expectEqual((await tooltip(b))[0], "2 files not synced · click for details", "B's tooltip"), SLOW);
    await b.click("[data-testid=sync-button]");
    await b.find("[data-testid=sync-error-popover]");
    const lines = await b.execute(`
      return [...document.querySelectorAll("[data-testid=sync-error-popover] .topbar-sync-error-detail-line")]
        .map((line) => ({ text: line.textContent, top: line.getBoundingClientRect().top }));`);
    expectEqual(
      lines.map((line) => line.text),
      held.map((path) => `${path}: io: a folder stands where a synced file goes (path: ${path})`),
      "one line per held path",
    );
    expectTrue(lines[1].top > lines[0].top, `the second path stands below the first: ${JSON.stringify(lines)}`);
    expectEqual(await b.textOf("[data-testid=sync-error-popover] .topbar-popover-title"), "2 files not synced", "the panel's title");
    await b.screenshot("sync-error-held-paths-light");
    await b.click("[data-testid=sync-button]");
    await b.openSyncSettings();
    await b.eventually(async () => {
      const shown = await b.textOf("[data-testid=sync-status]");
      expectTrue(shown.includes("Last sync completed · 2 files not synced"), `status ${shown}`);
      expectTrue(!shown.includes("failed") && !shown.includes("click"), `status ${shown}`);
    });
    await b.screenshot("settings-held-paths-light");
    // Nothing of the folders travelled meanwhile.
    expectTrue(!vaultFiles(vaultA).some((path) => path.includes("inside.txt")), "no file of B's folders reached A");

    // The user moves the folders away, as they are told.
    for (const [i, path] of held.entries()) renameSync(join(vaultB, path), join(vaultB, `files/moved-${i}`));
    await b.eventually(async () => {
      expectTrue((await status(b)) !== "error", "B's error went");
      for (const path of held) expectEqual(read(vaultB, path), `${path} from A\n`, `${path} on B`);
    }, SLOW);
    await a.eventually(() => {
      for (const i of [0, 1]) expectEqual(read(vaultA, `files/moved-${i}/inside.txt`), `B's file inside ${held[i]}\n`, "the moved files on A");
    }, SLOW);
    expectTrue((await status(a)) !== "error", "A holds nothing");
  });

  await check("a hung server shows Syncing… (never Synced) until the pass times out, then the time-out", async () => {
    // From a quiet moment: the poller's next change check is the first to meet the hung server.
    await a.eventually(async () => {
      expectEqual(await a.attribute("[data-testid=sync-button]", "data-syncing"), null, "A is quiet");
      expectTrue((await status(a)) !== "error", "A has no error");
    }, SLOW);
    proxy.switchTo("hang");
    const hung = Date.now();
    // The poller's next check shows at once as Syncing…, and its time-out is told without a pass that waits as long
    // again: within one request's time after the check began, well short of two.
    await a.eventually(async () => expectEqual(await a.attribute("[data-testid=sync-button]", "data-syncing"), "true", "syncing shown"), 30000);
    const checking = Date.now();
    console.log(`     Syncing… shown ${((checking - hung) / 1000).toFixed(1)} s after the server stopped answering`);
    const seen = new Set();
    await a.eventually(async () => {
      const [first] = await tooltip(a);
      seen.add(first);
      expectEqual(first, TIMED_OUT, "the tooltip");
    }, 150000);
    const told = (Date.now() - checking) / 1000;
    console.log(`     "${TIMED_OUT}" ${((Date.now() - hung) / 1000).toFixed(1)} s after, ${told.toFixed(1)} s after the check began; the tooltip read ${JSON.stringify([...seen])}`);
    expectTrue(told < 55, `the time-out was told after one request's time, not after a check's and a pass's: ${told.toFixed(1)} s`);
    expectTrue(![...seen].some((text) => text.startsWith("Synced") || text.startsWith("↑")), `never Synced while hung: ${[...seen]}`);
    expectTrue([...seen].every((text) => text === "Syncing…" || text === TIMED_OUT), `only Syncing… and the time-out: ${[...seen]}`);
    await a.screenshot("topbar-hung-server-light");
    proxy.switchTo("pass");
    await a.eventually(async () => expectTrue((await status(a)) !== "error", "the error went"), SLOW);
  });

  await check("a bucket holding another vault is named so, and the right passphrase never reads as a wrong one", async () => {
    const notes = notesOf(vaultB);
    // B sets the same bucket up anew, as if it were a new one: a new key, which cannot open A's vault.
    expectEqual(await b.invoke("save_sync_config", { vaultPath: vaultB, config: CONFIG }), { value: null }, "settings saved");
    await b.openSyncSettings();
    await b.type(".sync-passphrase", PASSPHRASE_B);
    await b.clickButton("Unlock");
    await b.eventually(async () => expectEqual((await tooltip(b))[0], OTHER_VAULT, "B's tooltip"), SLOW);
    expectTrue((await tooltip(b)).at(-1).startsWith("crypto: decryption failed"), "the host's text");
    await b.eventually(async () => {
      const shown = await b.textOf("[data-testid=sync-status]");
      expectTrue(shown.includes(`Connected — ${BUCKET}`), `status ${shown}`);
      expectTrue(shown.includes(`Last sync failed · ${OTHER_VAULT}`), `status ${shown}`);
      expectTrue(shown.includes("This bucket holds another vault — pair with that device or choose another bucket"), `status ${shown}`);
    });
    // The passphrase again, as a user sent in circles would: it unlocks, and the bucket is still another vault's.
    await b.type(".sync-passphrase", PASSPHRASE_B);
    await b.clickButton("Unlock");
    await b.eventually(async () => expectEqual(await b.valueOf(".sync-passphrase"), "", "unlocked"));
    await sleep(8000);
    const page = await b.execute("return document.body.innerText;");
    expectTrue(!page.includes("Wrong passphrase") && !page.includes("wrong passphrase"), "no wrong passphrase anywhere");
    expectEqual((await tooltip(b))[0], OTHER_VAULT, "B's tooltip after the second unlock");
    // A click explains; it asks for no passphrase.
    await b.click("[data-testid=sync-button]");
    await b.find("[data-testid=sync-error-popover]");
    expectEqual(await b.exists("[data-testid=passphrase-popover]"), false, "no passphrase popover");
    expectTrue((await b.textOf("[data-testid=sync-error-instruction]")).includes("pair with that device or choose another bucket"), "the panel");
    await errorPanelFits(b, "sync-error-other-vault");
    expectEqual(notesOf(vaultB), notes, "B's notes are untouched");
  });

  await check("a bucket that is gone reads Bucket not found, and so does a cloud reset of it", async () => {
    const notes = notesOf(vaultA);
    await server.deleteBucket(BUCKET);
    await a.eventually(async () => expectEqual((await tooltip(a))[0], NOT_FOUND, "A's tooltip"), SLOW);
    expectEqual((await tooltip(a)).at(-1), "store: HTTP 404: GET /manifests/m0", "the host's text");
    await a.click("[data-testid=sync-button]");
    await a.find("[data-testid=sync-error-popover]");
    expectTrue((await a.textOf("[data-testid=sync-error-instruction]")).includes("Check the bucket name and the Account ID"), "the panel");
    await errorPanelFits(a, "sync-error-bucket-not-found");

    await a.openSyncSettings();
    await a.type("input[placeholder='Type RESET to confirm']", "RESET");
    await a.clickButton("Reset cloud");
    await a.eventually(async () => expectEqual(await a.textOf("[data-testid=reset-error] .explained-error-detail"), "store: HTTP 404: LIST", "host's text"), SLOW);
    expectEqual(await a.textOf("[data-testid=reset-error] .explained-error-message"), NOT_FOUND, "what it means");
    expectTrue((await a.textOf("[data-testid=reset-error] .explained-error-instruction")).includes("the API token has access to this bucket"), "what to check");
    const shown = await a.textOf("[data-testid=sync-status]");
    expectTrue(shown.includes(`Last sync failed · ${NOT_FOUND}`) && !shown.includes("Bucket is empty"), `status ${shown}`);
    for (const theme of ["light", "dark"]) {
      await a.setTheme(theme);
      await a.screenshot(`settings-bucket-not-found-${theme}`);
    }
    await a.setTheme("light");
    expectEqual(notesOf(vaultA), notes, "A's notes are untouched");
  });
} catch (error) {
  run.fail("session", error);
} finally {
  await run.finish([a, b].filter(Boolean));
}
