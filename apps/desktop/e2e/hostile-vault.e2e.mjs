// End-to-end checks of hostile files in a vault, in the real window: a note of about 500 bytes whose front matter
// nests aliases eight levels deep (a hundred million values once expanded) is listed among the files not loaded,
// with its reason, while the vault opens and the page answers; a pipe in place of `.velmora/themes.json` and then a
// `themes.json` of 200 MiB leave the vault opening with its learning themes empty, the host's memory small and the
// files as they were.
//
//   node hostile-vault.e2e.mjs --binary <velmora> --driver <WebKitWebDriver> [--screenshots <folder>]
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, statSync, truncateSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { TestRun, expectEqual, expectTrue, launchFor, programOptions } from "./harness.mjs";

const { binary, driverPath, shots } = programOptions("hostile-vault.e2e.mjs");
const run = new TestRun({ timeoutMs: 240000 });
const scratch = run.scratch("velmora-hostile-e2e-");
const install = scratch.installation();
const vaultDir = scratch.folder("Hostile Vault");
const check = (name, fn) => run.check(name, fn);

const THEMES = join(vaultDir, ".velmora", "themes.json");
const BOMB = join(vaultDir, "insights", "bomb.md");
const BIG_THEMES_BYTES = 200 * 1024 * 1024;

function aliasBomb() {
  let text = "---\nid: bomb\ntitle: Aliases\na0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
  for (let level = 1; level <= 8; level++) text += `a${level}: &a${level} [${Array(10).fill(`*a${level - 1}`).join(", ")}]\n`;
  return `${text}---\n\nNine levels of aliases would be a billion values.\n`;
}

function writeVault() {
  for (const folder of ["insights", "connections", "ideas", "projects", "areas", "feed", ".velmora"]) mkdirSync(join(vaultDir, folder), { recursive: true });
  writeFileSync(join(vaultDir, ".velmora", "workspace.json"), JSON.stringify({ activeView: "insights", activeNoteId: null, sidebarOpen: true }));
  writeFileSync(
    join(vaultDir, "insights", "plain.md"),
    "---\nid: plain\ntitle: A plain note\nstatus: raw\nlinks: []\ncreated: '2026-03-01'\nupdated: '2026-03-01'\ntype: insight\ntags: []\n---\n\nIt loads.\n",
  );
  writeFileSync(BOMB, aliasBomb());
  // A pipe nobody writes to: opening it for reading the ordinary way waits for ever.
  execFileSync("mkfifo", [THEMES]);
}

/** Whether the page answers a trivial script within `ms`: a frozen page does not. */
async function pageAnswers(ms = 30000) {
  const answer = app.execute("return 1;");
  const late = new Promise((resolve) => setTimeout(() => resolve("no answer"), ms));
  expectEqual(await Promise.race([answer, late]), 1, `the page answers within ${ms} ms`);
}

/** The host's peak resident memory so far, in MiB. */
function hostPeakMiB() {
  const status = readFileSync(`/proc/${app.pid}/status`, "utf8");
  return Number(/VmHWM:\s+(\d+) kB/.exec(status)[1]) / 1024;
}

/** Opens the vault: through the picker the first time, by itself (the remembered vault) after that. */
async function openHostileVault(throughPicker) {
  if (throughPicker) await app.openVault(vaultDir);
  else await app.find("[data-testid=app-shell]", 60000);
  await app.waitForView("insights", 60000);
  await pageAnswers();
  await app.find("[data-testid=note-card]", 30000);
  const cards = await app.execute("return [...document.querySelectorAll('[data-testid=note-card]')].map((c) => c.dataset.id);");
  expectEqual(cards, ["plain"], "the plain note is listed, the alias note is not");
}

let app;

try {
  writeVault();
  const bombBefore = readFileSync(BOMB, "utf8");
  app = await launchFor(run, { binary, driverPath, env: install.env, shots, clock: "2026-03-02T09:00:00Z" });

  await check("a vault with an alias note and a pipe for its themes opens, and the page answers", () => openHostileVault(true));

  await check("the alias note is listed among the files not loaded, with its reason", async () => {
    await app.waitUntil(async () => expectEqual(await app.textOf(".unreadable-notice-open"), "⚠ 1 file not loaded", "notice"), 30000);
    await app.click(".unreadable-notice-open");
    await app.find("[data-testid=unreadable-files]");
    const rows = await app.execute(
      "return [...document.querySelectorAll('[data-testid=unreadable-row]')].map((r) => [r.querySelector('.unreadable-file').textContent, r.querySelector('.unreadable-reason').textContent]);",
    );
    expectEqual(rows.length, 1, "one file not loaded");
    expectEqual(rows[0][0], "bomb.md", "its name");
    expectTrue(/^Front matter does not parse: its aliases \(\*name\) expand it too far, past [\d,]+ values and characters from [\d,]+ characters of its own$/.test(rows[0][1]), `its reason: ${rows[0][1]}`);
    await app.screenshot("hostile-alias-note-light");
    await app.clickButton("Close", { within: "[data-testid=unreadable-files]" });
    await pageAnswers();
  });

  await check("the pipe and the alias note are left as they were, and the host stays small", async () => {
    expectTrue(statSync(THEMES).isFIFO(), "themes.json is still the pipe");
    expectEqual(readFileSync(BOMB, "utf8"), bombBefore, "the alias note is unchanged");
    const peak = hostPeakMiB();
    console.log(`host peak resident memory with the pipe: ${peak.toFixed(0)} MiB`);
    expectTrue(peak < 400, `host peak memory ${peak.toFixed(0)} MiB`);
  });

  await app.quit();
  rmSync(THEMES);
  writeFileSync(THEMES, "[");
  truncateSync(THEMES, BIG_THEMES_BYTES);
  app = await launchFor(run, { binary, driverPath, env: install.env, shots, clock: "2026-03-02T09:00:00Z" });

  await check("a themes.json of 200 MiB is refused by its size: the vault opens and the page answers", async () => {
    await openHostileVault(false);
    expectEqual(statSync(THEMES).size, BIG_THEMES_BYTES, "themes.json is left as it was");
    const peak = hostPeakMiB();
    console.log(`host peak resident memory with a 200 MiB themes.json: ${peak.toFixed(0)} MiB`);
    expectTrue(peak < 400, `host peak memory ${peak.toFixed(0)} MiB`);
  });
} catch (error) {
  run.fail("hostile vault run", error);
}

await run.finish([app]);
