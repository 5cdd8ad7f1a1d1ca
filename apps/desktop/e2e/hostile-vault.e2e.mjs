// End-to-end checks of hostile files in a vault, in the real window: a note of about 500 bytes whose front matter
// nests aliases eight levels deep (a hundred million values once expanded) is listed among the files not loaded,
// with its reason, while the vault opens and the page answers; a pipe in place of `.velmora/themes.json` and then a
// `themes.json` of 200 MiB leave the vault opening with its learning themes empty, the host's memory small and the
// files as they were. Last, a vault of 300 small notes whose aliases expand each nearly as far as a note may, and
// 300 that expand each to a million values: the page answers, the notes past the vault's total and past a note's
// bound are listed as not loaded and left as they were, and the web process's memory stays small.
//
//   node hostile-vault.e2e.mjs --binary <velmora> --driver <WebKitWebDriver> [--screenshots <folder>]
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, rmSync, statSync, truncateSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { TestRun, expectEqual, expectTrue, launchFor, programOptions } from "./harness.mjs";
import { childrenRunning } from "./processes.mjs";

const { binary, driverPath, shots } = programOptions("hostile-vault.e2e.mjs");
const run = new TestRun({ timeoutMs: 300000 });
const scratch = run.scratch("velmora-hostile-e2e-");
const install = scratch.installation();
const vaultDir = scratch.folder("Hostile Vault");
const check = (name, fn) => run.check(name, fn);

const THEMES = join(vaultDir, ".velmora", "themes.json");
const BOMB = join(vaultDir, "insights", "bomb.md");
const BIG_THEMES_BYTES = 200 * 1024 * 1024;
const WEB_PROCESS = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/WebKitWebProcess";
const aliasInstall = scratch.installation("alias-install");
const aliasVaultDir = scratch.folder("Alias Vault");
const ALIAS_NOTES = 300;
const OVER_ALIAS_BUDGET =
  "Front matter expands too far: with the notes loaded before it, its aliases (*name) would add more than 1,048,576 values and characters to the vault; left as it is";

function aliasBomb() {
  let text = "---\nid: bomb\ntitle: Aliases\na0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
  for (let level = 1; level <= 8; level++) text += `a${level}: &a${level} [${Array(10).fill(`*a${level - 1}`).join(", ")}]\n`;
  return `${text}---\n\nNine levels of aliases would be a billion values.\n`;
}

/** A list of ten texts named by level 1, ten times over by level 2 and so on, up to `levels`. */
function aliasLevels(levels) {
  let text = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
  for (let level = 1; level <= levels; level++) text += `a${level}: &a${level} [${Array(10).fill(`*a${level - 1}`).join(", ")}]\n`;
  return text;
}

/**
 * An idea of 458 characters of front matter (for a four-character id) that aliases expand to 7,219 values and
 * characters, just under the 16 times its size a note may take: each such note counts about 5,100 against what
 * aliases may add in one vault, so 300 of them pass that total.
 */
function nearBoundIdea(id) {
  const summary = "Words that make it as long as a short note. ".repeat(4).trim();
  const names = ["*a2", ...Array(12).fill("*a1")].join(", ");
  return `---\nid: ${id}\n${aliasLevels(2)}type: idea\ntitle: Near the bound ${id}\nsummary: ${summary}\nb: [${names}]\n---\n\nAn idea.\n`;
}

/** An idea of about 400 bytes that aliases expand to a million values: once just under a note's bound. */
function millionValuesIdea(id) {
  return `---\nid: ${id}\ntitle: A million values\n${aliasLevels(4)}b: [*a4, *a4, *a4, *a3, *a3, *a3, *a3, *a3, *a3, *a3, *a3]\n---\n\nAn idea.\n`;
}

function writeAliasVault() {
  for (const folder of ["insights", "connections", "ideas", "projects", "areas", "feed", ".velmora"]) mkdirSync(join(aliasVaultDir, folder), { recursive: true });
  writeFileSync(join(aliasVaultDir, ".velmora", "workspace.json"), JSON.stringify({ activeView: "ideas", activeNoteId: null, sidebarOpen: true }));
  for (let i = 1; i <= ALIAS_NOTES; i++) {
    const number = String(i).padStart(3, "0");
    writeFileSync(join(aliasVaultDir, "ideas", `a${number}.md`), nearBoundIdea(`a${number}`));
    writeFileSync(join(aliasVaultDir, "ideas", `m${number}.md`), millionValuesIdea(`m${number}`));
  }
}

/** Every note file of the alias vault with its text. */
function aliasVaultTexts() {
  return new Map(readdirSync(join(aliasVaultDir, "ideas")).map((name) => [name, readFileSync(join(aliasVaultDir, "ideas", name), "utf8")]));
}

/** The resident memory of the program's web process now and at its peak, in MiB (the largest, if it has several). */
function webProcessMiB() {
  let now = 0;
  let peak = 0;
  for (const pid of childrenRunning(app.pid, WEB_PROCESS)) {
    const status = readFileSync(`/proc/${pid}/status`, "utf8");
    now = Math.max(now, Number(/VmRSS:\s+(\d+) kB/.exec(status)[1]) / 1024);
    peak = Math.max(peak, Number(/VmHWM:\s+(\d+) kB/.exec(status)[1]) / 1024);
  }
  return { now, peak };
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
  await app.find("[data-testid=note-card]");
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
    await app.waitUntil(async () => expectEqual(await app.textOf(".unreadable-notice-open"), "⚠ 1 file not loaded", "notice"));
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

  await app.quit();
  writeAliasVault();
  const aliasTextsBefore = aliasVaultTexts();
  app = await launchFor(run, { binary, driverPath, env: aliasInstall.env, shots, clock: "2026-03-02T09:00:00Z" });
  let loadedIdeas = 0;

  await check("a vault of 300 notes near a note's bound and 300 past it opens, and the page answers", async () => {
    await app.openVault(aliasVaultDir);
    await app.waitForView("ideas", 60000);
    await pageAnswers();
    const count = await app.eventually(async () => {
      const text = await app.textOf("[data-testid=note-list-count]");
      if (!/^\d+ notes$/.test(text)) throw new Error(`the ideas' count: ${text}`);
      return Number(text.split(" ")[0]);
    }, 60000);
    loadedIdeas = count;
    console.log(`ideas loaded: ${loadedIdeas} of ${2 * ALIAS_NOTES}`);
    expectTrue(loadedIdeas > 0 && loadedIdeas < ALIAS_NOTES, `some of the notes near a note's bound load, not all, and none past it: ${loadedIdeas}`);
  });

  await check("the notes past the vault's total and past a note's bound are listed as not loaded, with their reasons", async () => {
    const left = 2 * ALIAS_NOTES - loadedIdeas;
    await app.waitUntil(async () => expectEqual(await app.textOf(".unreadable-notice-open"), `⚠ ${left} files not loaded`, "notice"));
    await app.click(".unreadable-notice-open");
    await app.find("[data-testid=unreadable-files]");
    const rows = await app.execute(
      "return [...document.querySelectorAll('[data-testid=unreadable-row]')].map((r) => [r.title, r.querySelector('.unreadable-reason').textContent]);",
    );
    const nearBound = rows.filter(([path]) => path.includes("/ideas/a"));
    const pastBound = rows.filter(([path]) => path.includes("/ideas/m"));
    expectEqual(nearBound.length + pastBound.length, rows.length, "every file not loaded is one of the alias notes");
    expectEqual(nearBound.length, ALIAS_NOTES - loadedIdeas, "notes near a note's bound not loaded");
    expectEqual(pastBound.length, ALIAS_NOTES, "notes past a note's bound not loaded");
    // Counted in file-name order: the notes near the bound left out are the last ones.
    expectEqual(nearBound[0][0].endsWith(`/a${String(loadedIdeas + 1).padStart(3, "0")}.md`), true, `the first left out: ${nearBound[0][0]}`);
    expectEqual([...new Set(nearBound.map(([, reason]) => reason))], [OVER_ALIAS_BUDGET], "why the notes near the bound are left out");
    for (const [path, reason] of pastBound) {
      expectTrue(/^Front matter does not parse: its aliases \(\*name\) expand it too far, past [\d,]+ values and characters from [\d,]+ characters of its own$/.test(reason), `${path}: ${reason}`);
    }
    await app.screenshot("hostile-alias-vault-light");
    await app.clickButton("Close", { within: "[data-testid=unreadable-files]" });
    await pageAnswers();
  });

  await check("a click opens a loaded idea, and the sidebar goes to another view and back", async () => {
    await app.click("[data-testid=note-card][data-id=a001]");
    await app.find("[data-testid=idea-editor][data-note-id=a001]");
    await app.goTo("Command Center", "command");
    await pageAnswers();
    await app.goTo("Ideas", "ideas");
    await app.find("[data-testid=note-card]");
    await pageAnswers();
  });

  await check("the notes not loaded are left as they were, and the web process stays small", async () => {
    const now = aliasVaultTexts();
    // Nothing was edited: every note is as it was, whether it loaded or not.
    for (const [name, text] of aliasTextsBefore) expectEqual(now.get(name) === text, true, `${name} is unchanged`);
    const memory = webProcessMiB();
    console.log(`web process resident memory with 600 alias notes: ${memory.now.toFixed(0)} MiB now, ${memory.peak.toFixed(0)} MiB at its peak`);
    expectTrue(memory.peak > 0, "the web process's memory is read");
    // Holding every one of these notes expanded took the web process past 2 GB.
    expectTrue(memory.peak < 600, `web process peak memory ${memory.peak.toFixed(0)} MiB`);
  });
} catch (error) {
  run.fail("hostile vault run", error);
}

await run.finish([app]);
