// End-to-end checks of very large input in the real window: a vault of 100,000 notes beside one 50 MB single-line
// note opens with the page answering; the Insight Notes list draws only a window of its cards and scrolls to the
// last one; the 50 MB note is listed with its size and opens read-only, and stays byte for byte as it was; the
// weekly review, the graph and the command center draw over every note, and the list's search finds the large note;
// a note changed on disk shows after the change poll. Outcomes only: how long each step takes is the benchmark's business
// (bench/vault-open.bench.mjs). Screenshots of the list and of the read-only note in both themes go to --screenshots.
//
//   node large-vault.e2e.mjs --binary <velmora> --driver <WebKitWebDriver> [--screenshots <folder>]
import { mkdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { TestRun, expectEqual, expectTrue, launchFor, programOptions } from "./harness.mjs";

const { binary, driverPath, shots } = programOptions("large-vault.e2e.mjs");
const run = new TestRun({ timeoutMs: 570000 });
const scratch = run.scratch("velmora-large-e2e-");
const install = scratch.installation();
const vaultDir = scratch.folder("Large Vault");
const check = (name, fn) => run.check(name, fn);

const NOTES = 100_000;
const HUGE_BYTES = 50 * 1024 * 1024;
const noteName = (n) => `note-${String(n).padStart(6, "0")}`;
const noteText = (n, title = `Note ${n}`) =>
  `---\nid: ${noteName(n)}\ntitle: ${title}\nstatus: raw\nlinks: []\ncreated: '2026-03-01'\nupdated: '2026-03-01'\ntype: insight\ntags: []\n---\n\nA few words of note ${n}.\n`;
// Its file name sorts first, so its card is at the top of the list.
const HUGE = join(vaultDir, "insights", "0-huge.md");

function writeVault() {
  for (const folder of ["insights", "connections", "ideas", "projects", "areas", "feed", ".velmora"]) mkdirSync(join(vaultDir, folder), { recursive: true });
  writeFileSync(join(vaultDir, ".velmora", "workspace.json"), JSON.stringify({ activeView: "command", activeNoteId: null, sidebarOpen: true }));
  for (let n = 0; n < NOTES; n++) writeFileSync(join(vaultDir, "insights", `${noteName(n)}.md`), noteText(n));
  const head = "---\nid: huge\ntitle: One huge note\nstatus: raw\nlinks: []\ncreated: '2026-03-01'\nupdated: '2026-03-01'\ntype: insight\ntags: []\n---\n\n";
  writeFileSync(HUGE, head + "word ".repeat((HUGE_BYTES - head.length) / 5));
}

/** Whether the page answers a trivial script within `ms`: a frozen page does not. */
async function pageAnswers(ms = 60000) {
  const answer = app.execute("return 1;");
  const late = new Promise((resolve) => setTimeout(() => resolve("no answer"), ms));
  expectEqual(await Promise.race([answer, late]), 1, `the page answers within ${ms} ms`);
}

async function bothThemes(name) {
  for (const theme of ["light", "dark"]) {
    await app.setTheme(theme);
    await app.screenshot(`${name}-${theme}`);
  }
  await app.setTheme("light");
}

let app;

try {
  writeVault();
  const hugeBefore = readFileSync(HUGE);
  app = await launchFor(run, { binary, driverPath, env: install.env, shots, clock: "2026-03-02T09:00:00Z" });

  await check("a vault of 100,000 notes and one of 50 MB opens, and the page answers", async () => {
    await app.find(".picker-screen");
    await app.answerPath(vaultDir);
    await app.clickButton("Open Vault");
    await app.find("[data-testid=app-shell]", 300000);
    await app.waitForView("command", 60000);
    await pageAnswers();
    // The notes were parsed by workers beside the page, none of which failed.
    const marks = await app.execute(
      "return ['velmora-parse-workers-started', 'velmora-parse-workers-failed'].map((name) => performance.getEntriesByName(name).length);",
    );
    expectEqual(marks, [1, 0], "parse workers started and failed");
  });

  await check("Insight Notes draws a window of its cards and scrolls to the last one", async () => {
    await app.goTo("Insights", "insights");
    await app.find("[data-testid=note-card]", 120000);
    expectEqual(await app.textOf("[data-testid=note-list-count]"), "100001 notes", "count line");
    const drawn = await app.execute("return document.querySelectorAll('[data-testid=note-card]').length;");
    expectTrue(drawn > 0 && drawn < 200, `only a window of cards is drawn (${drawn})`);
    // Cards measured as they are drawn change the list's height, so the end is scrolled to until the last card shows;
    // on a loaded machine each measuring round takes seconds, so the wait is long.
    const scrollUntilShown = (top, css) =>
      app.waitUntil(async () => {
        await app.execute("const v = document.querySelector('main.shell-view'); v.scrollTop = arguments[0] ? 0 : v.scrollHeight; return null;", [top]);
        expectTrue(await app.exists(css), `${css} is drawn`);
      }, 180000);
    await scrollUntilShown(false, `[data-testid=note-card][data-id="${noteName(NOTES - 1)}"]`);
    await pageAnswers();
    await scrollUntilShown(true, "[data-testid=note-card][data-id=huge]");
    await bothThemes("large-vault-insights");
  });

  await check("the 50 MB note is listed with its size and opens read-only; its file stays as it was", async () => {
    const card = await app.textOf("[data-testid=note-card][data-id=huge]");
    // The badge is drawn in capitals: the text as shown says READ-ONLY.
    expectTrue(card.includes("One huge note") && /50\.0 MB · read-only/i.test(card), `card: ${card.slice(0, 200)}`);
    expectTrue(card.length < 1000, `the card's text is cut (${card.length} characters)`);
    await app.click("[data-testid=note-card][data-id=huge]");
    await app.find("[data-testid=partial-note]");
    expectEqual(await app.exists("[data-testid=note-editor]"), false, "no editor for it");
    expectTrue((await app.textOf("[data-testid=partial-note]")).includes("This note holds 50.0 MB"), "the read-only notice");
    await pageAnswers();
    await bothThemes("large-vault-read-only-note");
    expectTrue(readFileSync(HUGE).equals(hugeBefore), "the 50 MB file is unchanged");
    expectEqual(await app.exists("[data-testid=write-error-bar]"), false, "no write error");
  });

  await check("the views over every note draw, and the list's search finds the large note by its head", async () => {
    const viewsOpen = await app.execute(
      "const b = [...document.querySelectorAll('nav .sidebar-section-header')].find((h) => h.textContent.trim() === 'Views'); return b ? b.getAttribute('aria-expanded') : null;",
    );
    if (viewsOpen !== "true") await app.clickButton("Views", { within: "nav" });
    for (const [label, view] of [["Weekly Review", "weekly-review"], ["Graph View", "graph"], ["Command Center", "command"]]) {
      const started = Date.now();
      await app.goTo(label, view);
      await pageAnswers();
      console.log(`     ${label}: drawn and answering after ${Date.now() - started} ms`);
    }
    await app.goTo("Insights", "insights");
    await app.type(".note-list-search input", "huge");
    await app.waitUntil(async () => expectEqual(await app.textOf("[data-testid=note-list-count]"), "1 of 100001 notes", "count line"), 60000);
    await app.find("[data-testid=note-card][data-id=huge]");
    await pageAnswers();
    await app.clear(".note-list-search input");
  });

  await check("a note changed on disk shows after the change poll", async () => {
    const changed = join(vaultDir, "insights", `${noteName(1)}.md`);
    const before = statSync(changed).mtimeMs;
    writeFileSync(changed, noteText(1, "Changed on disk"));
    expectTrue(statSync(changed).mtimeMs > before, "a later time");
    await app.goTo("Insights", "insights");
    await app.waitUntil(async () => {
      const title = await app.textOf(`[data-testid=note-card][data-id="${noteName(1)}"] .note-card-title`);
      expectEqual(title, "Changed on disk", "the changed title");
    }, 120000);
    await pageAnswers();
  });
} catch (error) {
  run.fail("large vault run", error);
}

await run.finish([app]);
