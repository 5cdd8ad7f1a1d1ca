// End-to-end checks of a second device and of sync trouble, as a user meets them, with two real program instances
// on a loopback moto server: both create a vault (each with its own starter notes), the second pairs with the first
// through the screens, and its first pass brings the first device's notes once each with no conflict; the same line
// changed on both devices shows in the conflict list as a merged note, whose editor shows both versions as text; a
// bucket emptied under a synced vault shows the guard's instruction, and a cloud reset makes the error go.
// Screenshots of each of these screens in both themes.
//
//   node sync-devices.e2e.mjs --binary <velmora> --driver <WebKitWebDriver> --s3-server <moto state folder>
//        [--screenshots <folder>]
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Program, S3TestServer, TestRun, conflictCopiesIn, expectEqual, expectTrue, programOptions } from "./harness.mjs";

const { binary, driverPath, shots, option } = programOptions("sync-devices.e2e.mjs");
const serverDir = option("--s3-server");
if (!serverDir) {
  console.error("usage: sync-devices.e2e.mjs ... --s3-server <folder with the started server's server.conf>");
  process.exit(2);
}
const server = new S3TestServer(serverDir);
const run = new TestRun({ timeoutMs: 520000 });
const scratch = run.scratch("velmora-devices-e2e-");
// Pairing offers bind the LAN address; the test-only setting keeps them on loopback.
const env = { ...server.programEnv(), VELMORA_TEST_PAIRING_LOOPBACK: "1" };
const installA = scratch.installation("device-a", env);
const installB = scratch.installation("device-b", env);
const vaultA = scratch.folder("Vault A");
const vaultB = scratch.folder("Vault B");

const BUCKET = `e2e-devices-${process.pid}-${Date.now()}`;
// Each device creates its vault at another time, so their starter notes differ as on two real machines.
const CLOCK_A = "2026-03-02T09:00:00Z";
const CLOCK_B = "2026-03-02T10:30:00Z";
const SLOW = 90000;
const NOTE = "insights/seed-insight-001.md";
const NOTE_TITLE = "Small consistent inputs compound into large outputs";
const MERGED = "merged — both versions inside";
const GUARD_MESSAGE = "Bucket is empty · sync paused to keep your notes";

let a;
let b;
run.onCleanup((hung) => a?.quit(hung));
run.onCleanup((hung) => b?.quit(hung));
const check = (name, fn) => run.check(name, fn);

const read = (dir, relative) => readFileSync(join(dir, relative), "utf8");

/** The count the sidebar shows beside a Knowledge entry. */
function sidebarCount(app, label) {
  return app.execute(
    `const b = [...document.querySelectorAll("nav button")].find((b) => b.querySelector(".sidebar-item-label")?.textContent === arguments[0]);
     return b ? b.querySelector(".sidebar-count")?.textContent ?? null : null;`,
    [label],
  );
}
async function bothThemes(app, name) {
  for (const theme of ["light", "dark"]) {
    await app.setTheme(theme);
    await app.screenshot(`${name}-${theme}`);
  }
  await app.setTheme("light");
}

try {
  await server.createBucket(BUCKET);
  a = await Program.launch({ binary, driverPath, env: installA.env, shots, clock: CLOCK_A, name: "device-a" });
  await a.createVault(vaultA);
  b = await Program.launch({ binary, driverPath, env: installB.env, shots, clock: CLOCK_B, name: "device-b" });
  await b.createVault(vaultB);
  const starterNotes = Object.keys(JSON.parse(read(vaultA, ".velmora/starter-notes.json")).files);

  await check("the first device syncs its new vault to the bucket", async () => {
    const config = { bucket: BUCKET, account_id: "e2eaccount", access_key_id: "E2EACCESSKEYID", secret_key: "e2e-secret-9f3c" };
    expectEqual(await a.invoke("save_sync_config", { vaultPath: vaultA, config }), { value: null }, "settings saved");
    await a.openSyncSettings();
    await a.type(".sync-passphrase", "device a passphrase");
    await a.clickButton("Unlock");
    await a.eventually(async () => expectEqual(await a.textOf(".sync-status-line"), `Connected — ${BUCKET}`, "A's status"), SLOW);
    const pass = await a.invoke("sync_now", { vaultPath: vaultA });
    expectTrue(pass.value !== undefined, `sync_now answered ${JSON.stringify(pass)}`);
    expectTrue((await server.listKeys(BUCKET)).some((key) => key.startsWith("manifests/m")), "A's vault is in the bucket");
  });

  await check("the second device pairs; the offering device stops showing the used code and says it was received", async () => {
    await a.clickButton("Show pairing code");
    await a.find("[data-testid=pairing-offer]");
    const token = await a.textOf("[data-testid=pairing-token]");
    const address = await a.textOf("[data-testid=pairing-address]");
    await b.joinByPairingCode(address, token, "device b passphrase");
    await b.eventually(async () => expectEqual(await b.textOf(".sync-status-line"), `Connected — ${BUCKET}`, "B's status"), SLOW);
    await a.eventually(async () => {
      expectEqual(await a.exists("[data-testid=pairing-offer]"), false, "the code is gone from A's screen");
      expectEqual(
        await a.textOf("[data-testid=pairing-offer-end]"),
        "Pairing code received — the other device now has this vault's sync settings.",
        "A's notice",
      );
    });
    expectTrue(!(await a.execute("return document.body.innerText;")).includes(token), "the used code is not shown");
    await bothThemes(a, "settings-pairing-received");
  });

  await check("the joined device's first pass brings every note of the first device once, with no conflict", async () => {
    // B's background sync runs its first pass at once; sync_now waits for it and finds what is left.
    await b.eventually(async () => {
      const pass = await b.invoke("sync_now", { vaultPath: vaultB });
      expectEqual(pass.value?.conflicts, [], "B's pass conflicts");
      for (const path of starterNotes) {
        if (!existsSync(join(vaultB, path)) || read(vaultB, path) !== read(vaultA, path)) throw new Error(`${path} is not A's yet`);
      }
    }, SLOW);
    expectEqual(conflictCopiesIn(vaultB), [], "conflict copies on B");
    expectEqual(existsSync(join(vaultB, ".velmora", "starter-notes.json")), false, "B's record has served");
    const back = await a.invoke("sync_now", { vaultPath: vaultA });
    expectEqual(back.value?.conflicts, [], "A's pass conflicts");
    expectEqual(conflictCopiesIn(vaultA), [], "conflict copies on A");
    for (const path of starterNotes) expectEqual(read(vaultA, path).includes("2026-03-02T10:3"), false, `${path} on A is A's own`);
    await b.eventually(async () => {
      expectEqual([await sidebarCount(b, "Insights"), await sidebarCount(b, "Connections"), await sidebarCount(b, "Ideas")], ["2", "1", "1"], "B's counts");
      expectEqual(await b.exists("[data-testid=conflict-dot]"), false, "no conflict on B's sync button");
    });
    expectEqual((await b.textsOf("nav .sidebar-section .sidebar-item-label")).filter((t) => t.startsWith("Small consistent")).length, 1, "Recent shows each insight once");
  });

  await check("the same line changed on both devices is listed as merged, and its editor shows both versions as text", async () => {
    await a.setBackgroundSync(vaultA, false);
    await b.setBackgroundSync(vaultB, false);
    const base = read(vaultA, NOTE);
    const line = base.split("\n").find((l) => l.startsWith("A few captures a day add up"));
    expectTrue(line !== undefined, "the line both devices change");
    writeFileSync(join(vaultA, NOTE), base.replace(line, "Edited on device A: small inputs compound."));
    expectTrue((await a.invoke("sync_now", { vaultPath: vaultA })).value !== undefined, "A's edit is in the bucket");
    writeFileSync(join(vaultB, NOTE), base.replace(line, "Edited on device B: inputs only compound when processed."));
    await b.setBackgroundSync(vaultB, true);
    await b.eventually(async () => {
      expectTrue(read(vaultB, NOTE).includes("<<<<<<< local"), "B's note holds the clash block");
      expectEqual(await b.textOf(`.topbar-conflict-row[data-merged="${NOTE}"] .topbar-conflict-merged`), MERGED, "conflict list row");
    }, SLOW);
    expectEqual(await b.textOf(".topbar-conflicts .topbar-popover-title"), "1 sync conflict", "heading");
    // The row names the note by its title, not by the id its file is named after.
    expectTrue(
      (await b.textOf(`.topbar-conflict-row[data-merged="${NOTE}"] .topbar-conflict-name`)).startsWith(NOTE_TITLE),
      "the merged row shows the note's title",
    );
    expectTrue(await b.exists("[data-testid=conflict-dot]"), "amber dot");
    expectEqual(conflictCopiesIn(vaultB), [], "a merge leaves no copy");
    await bothThemes(b, "topbar-merged-note");

    await b.clickButton("Open", { within: `.topbar-conflict-row[data-merged="${NOTE}"]` });
    await b.waitForView("editor");
    const shown = await b.eventually(async () => {
      const text = await b.execute("const e = document.querySelector('.clash-text-area'); return e ? e.value : null;");
      if (text === null) throw new Error("no plain-text field");
      return text;
    });
    for (const expected of ["<<<<<<< local", "Edited on device B", "=======", `-${line}`, "-------", "Edited on device A", ">>>>>>> remote"]) {
      expectTrue(shown.includes(expected), `the field shows ${JSON.stringify(expected)}`);
    }
    expectEqual(await b.exists(".rich-textarea-inner h1, .rich-textarea-inner h2, .rich-textarea-inner blockquote"), false, "no headings or quotes drawn");
    await bothThemes(b, "editor-merged-note");

    await b.clickButton("Views", { within: "nav" });
    await b.goTo("Conflicts", "conflicts");
    await b.eventually(async () =>
      expectEqual(await b.textOf(`.conflicts-row[data-merged="${NOTE}"] .conflicts-row-name`), NOTE_TITLE, "the Conflicts view's row"),
    );
    await b.click(`.conflicts-row[data-merged="${NOTE}"]`);
    await b.eventually(async () => expectTrue((await b.textOf("[data-testid=conflict-merged]"))?.includes("<<<<<<< local"), "Conflicts view shows the note"));
    await bothThemes(b, "conflicts-merged-note");
  });

  await check("settling the block by hand takes the note off the list", async () => {
    await b.clickButton("Open note");
    await b.waitForView("editor");
    // This device's line is kept; the markers, the base and the other device's line go.
    const field = await b.eventually(() => b.execute("return document.querySelector('.clash-text-area').value;"));
    const kept = field.replace(/<<<<<<< local\n([^\n]*)\n=======\n[\s\S]*?>>>>>>> remote/, "$1");
    expectTrue(!kept.includes("<<<<<<<") && kept.includes("Edited on device B"), `the text as settled: ${kept}`);
    // Typed in the field, as the user does.
    await b.click(".clash-text-area");
    await b.setValue(".clash-text-area", kept);
    // The merged view goes at once: the banner and the plain field give way to the rich field, which keeps the focus.
    await b.eventually(async () => {
      expectEqual(await b.exists(".clash-text-notice"), false, "the merged banner is gone");
      expectEqual(await b.exists(".clash-text-area"), false, "the plain field is gone");
      expectTrue(await b.execute("return !!document.activeElement?.closest('.rich-textarea-inner');"), "the rich field holds the focus");
    });
    await b.eventually(async () => {
      const onDisk = read(vaultB, NOTE);
      expectTrue(!onDisk.includes("<<<<<<<") && onDisk.includes("Edited on device B"), "the note on disk");
    });
    await b.clickButton("Conflicts", { within: "nav" });
    await b.eventually(async () => {
      expectEqual(await b.exists(`[data-merged="${NOTE}"]`), false, "the merged row is gone");
      expectEqual(await b.exists("[data-testid=conflict-dot]"), false, "no dot");
    }, SLOW);
  });

  await check("a bucket emptied under a synced vault shows the guard's instruction; a cloud reset makes the error go", async () => {
    for (const key of await server.listKeys(BUCKET)) await server.deleteObject(BUCKET, key);
    await b.eventually(async () => {
      expectEqual(await b.attribute("[data-testid=sync-button]", "data-status"), "error", "status");
      const title = (await b.attribute("[data-testid=sync-button]", "title")) ?? "";
      expectEqual(title.split("\n")[0], GUARD_MESSAGE, "tooltip");
      expectTrue(title.includes("manifest: Remote bucket has no manifest shards but local sync state records"), "the host's text");
    }, SLOW);
    await b.click("[data-testid=sync-button]");
    const instruction = await b.eventually(async () => {
      const shown = await b.textOf("[data-testid=sync-error-instruction]");
      if (shown === null) throw new Error("the error panel shows no instruction yet");
      return shown;
    });
    expectTrue(instruction.includes("If you are setting up a new bucket, reconfigure sync in Settings to reset sync state."), `instruction ${instruction}`);
    expectTrue(instruction.includes("Reset cloud sync"), "how to upload the vault again");
    await bothThemes(b, "topbar-sync-error");

    await b.clickButton("Open Settings", { within: "[data-testid=sync-error-popover]" });
    await b.openSyncSettings();
    // The section draws its status once it has read the vault's sync settings: waited for, not assumed.
    await b.eventually(async () => {
      const status = (await b.textOf("[data-testid=sync-status]")) ?? "(no status shown yet)";
      expectTrue(status.includes(`Last sync failed · ${GUARD_MESSAGE}`) && !status.includes("Live sync active"), `status ${status}`);
    });
    await bothThemes(b, "settings-sync-failing");

    await b.type("input[placeholder='Type RESET to confirm']", "RESET");
    await b.clickButton("Reset cloud");
    await b.eventually(async () => expectTrue((await b.textOf("[data-testid=reset-result]"))?.startsWith("Done — "), "reset result"), SLOW);
    await b.eventually(async () => {
      expectTrue((await b.attribute("[data-testid=sync-button]", "data-status")) !== "error", "the error icon is gone");
      expectEqual(await b.exists(".lucide-cloud-off"), false, "no cloud-off icon");
      expectTrue(((await b.textOf("[data-testid=sync-status]")) ?? "").includes("Live sync active"), "Settings is back to live");
    });
    expectTrue((await server.listKeys(BUCKET)).some((key) => key.startsWith("manifests/m")), "the vault is in the bucket again");
  });
} catch (error) {
  run.fail("session", error);
} finally {
  await run.finish([a, b].filter(Boolean));
}
