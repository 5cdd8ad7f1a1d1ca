// End-to-end checks of the content engine on the real program, each flow checking the files it writes: the north
// star, the calendar with publishing, copying and deleting, promoting a spark up the pipeline, writing in the
// content editor, the performance log and the banks, and the weekly content review's ticks across a restart.
// Screenshots of the dashboard and the editor in both themes go to --screenshots when given.
//
//   node content.e2e.mjs --binary <velmora> --driver <WebKitWebDriver> [--screenshots <folder>]
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Program, TestRun, expectEqual, expectTrue, programOptions } from "./harness.mjs";

const { binary, driverPath, shots } = programOptions("content.e2e.mjs");
const run = new TestRun({ timeoutMs: 200000 });
const scratch = run.scratch("velmora-content-e2e-");
const install = scratch.installation();
const vaultDir = scratch.folder("Content Vault");
// A Wednesday: the week began on Monday 2 March.
const CLOCK = "2026-03-04T09:00:00Z";
// Longer than a line of the editor at the window's usual width.
const LONG_HOOK = "Why a handful of small, boring systems beats every ambitious goal: notes-that-compound-into-essays-and-products-week-after-week";

let app;
const launch = async () => {
  app = await Program.launch({ binary, driverPath, env: install.env, shots, clock: CLOCK });
};
run.onCleanup((hung) => app?.quit(hung));
const check = (name, fn) => run.check(name, fn);

// ---- the vault on disk

const vaultPath = (...parts) => join(vaultDir, ...parts);
const readVaultFile = (...parts) => readFileSync(vaultPath(...parts), "utf8");
const filesIn = (...parts) => (existsSync(vaultPath(...parts)) ? readdirSync(vaultPath(...parts)).filter((n) => n.endsWith(".md")).sort() : []);
const CALENDAR = [".velmora", "content", "calendar"];
const PERFORMANCE = [".velmora", "content", "performance"];
const bank = (name) => [".velmora", "content", "banks", name];

/** The one file of the folder whose text contains `needle` (waits until there is exactly one). */
async function fileWith(folder, needle) {
  return app.waitUntil(async () => {
    const found = filesIn(...folder).filter((name) => readVaultFile(...folder, name).includes(needle));
    if (found.length !== 1) throw new Error(`${found.length} files in ${folder.join("/")} hold ${JSON.stringify(needle)}`);
    return found[0];
  });
}

/** Waits until the file holds every text of `needles` (or, with `absent`, none of them). */
async function fileHolds(parts, needles, { absent = false } = {}) {
  await app.waitUntil(async () => {
    const text = existsSync(vaultPath(...parts)) ? readVaultFile(...parts) : "";
    for (const needle of needles) {
      if (text.includes(needle) === absent) throw new Error(`${parts.join("/")} ${absent ? "still holds" : "lacks"} ${JSON.stringify(needle)}:\n${text}`);
    }
  });
}

async function fileGone(parts) {
  await app.waitUntil(async () => {
    if (existsSync(vaultPath(...parts))) throw new Error(`${parts.join("/")} still exists`);
  });
}

// ---- the page

/** The id of the calendar row whose hook is `hook`. */
async function rowOf(hook) {
  return app.waitUntil(async () => {
    const id = await app.execute(
      "const row = [...document.querySelectorAll('[data-testid=calendar] tbody tr')].find((r) => r.querySelector('.content-row-hook').textContent === arguments[0]); return row ? row.dataset.entryId : null;",
      [hook],
    );
    if (!id) throw new Error(`no calendar row ${hook}`);
    return id;
  });
}
const row = (id) => `[data-testid=calendar] tr[data-entry-id="${id}"]`;

/** Screenshots of the window as it stands, in the light and the dark theme. */
async function bothThemes(name) {
  for (const theme of ["light", "dark"]) {
    await app.setTheme(theme);
    await app.screenshot(`${name}-${theme}`);
  }
  await app.setTheme("light");
}

/** Replaces a text field's text by typing and leaves the field, so it saves. */
async function fill(css, text) {
  await app.setValue(css, "");
  await app.type(css, text);
  await app.click(".page-title");
}

async function waitForText(css, needle) {
  await app.waitUntil(async () => {
    const text = await app.textOf(css);
    if (!text || !text.includes(needle)) throw new Error(`${css} reads ${JSON.stringify(text)}, expected ${JSON.stringify(needle)}`);
  });
}

function clipboardText() {
  return execFileSync("xclip", ["-selection", "clipboard", "-o"], { encoding: "utf8", timeout: 5000 });
}

try {
  await launch();
  await app.createVault(vaultDir);
  // A map of content and a spark arrive as a sync would bring them; the store's change poll reloads them.
  mkdirSync(vaultPath("mocs"), { recursive: true });
  mkdirSync(vaultPath("sparks"), { recursive: true });
  writeFileSync(vaultPath("mocs", "moc-systems.md"), "---\nid: moc-systems\ntheme: Systems\ntag: systems\ncontributingNotes: []\nconfirmedAt: '2026-03-01'\nstatus: active\n---\n\nAround systems.\n");
  writeFileSync(
    vaultPath("sparks", "spark-1.md"),
    "---\nid: spark-1\ntitle: Compounding notes\nangle: Notes compound like interest\nsourceInsight: seed-insight-001\ncreated: '2026-03-01'\nage_weeks: 0\n---\n",
  );
  await app.clickButton("Assets", { within: "nav" });
  await app.goTo("Content Dashboard", "content");
  await waitForText("[data-testid=sparks]", "Compounding notes");

  await check("the dashboard shows the seeded content", async () => {
    await waitForText("[data-testid=this-week]", "How I built a knowledge habit that actually compounds");
    await waitForText("[data-testid=pipeline-inventory]", "Sparks");
    expectEqual(await app.textsOf(".content-inventory-count"), ["1 / 30", "1 / 15", "0 / 5"], "inventory counts");
    await app.screenshot("content-dashboard-light");
  });

  await check("the north star: audience, promise, themes with a linked map of content, reviewed", async () => {
    await fill("[data-testid=north-star] [data-field=audience]", "Solo builders who write");
    await fill("[data-testid=north-star] [data-field=promise]", "Ship one idea a week");
    const labels = () => app.execute("return [...document.querySelectorAll('[data-testid=theme-row] input')].map((i) => i.value);");
    expectEqual(await labels(), ["Building in public", "Knowledge systems", "Focused execution"], "seeded themes");
    await app.clickButton("Remove theme", { within: ".content-themes > [data-testid=theme-row]:nth-child(2)" });
    await app.waitUntil(async () => expectEqual(await labels(), ["Building in public", "Focused execution"], "themes after removing the middle one"));
    await app.clickButton("+ Add theme");
    await fill(".content-themes > [data-testid=theme-row]:nth-child(3) input", "Writing in public");
    await app.setValue(".content-themes > [data-testid=theme-row]:nth-child(1) select", "moc-systems");
    await app.clickButton("Mark reviewed");
    await fileHolds([".velmora", "content", "north-star.md"], [
      "audience: Solo builders who write\npromise: Ship one idea a week\n",
      "themes:\n  - label: Building in public\n    mocId: moc-systems\n  - label: Focused execution\n  - label: Writing in public\n",
      "lastReviewedAt: '2026-03-04'",
    ]);
    expectEqual(await app.exists("[data-testid=north-star] .content-nudge"), false, "nudge after the review");
  });

  let published;
  await check("the calendar: entries of both streams added, advanced, published, copied and deleted", async () => {
    await app.clickButton("+ Add entry");
    // An Add the form cannot make yet adds nothing and says what is missing, until the form has it.
    const entriesBefore = filesIn(...CALENDAR);
    await app.type("[data-testid=calendar-add-form] [data-field=hook]", "Why systems beat goals");
    await app.clickButton("Add", { within: "[data-testid=calendar-add-form]" });
    await waitForText("[data-testid=calendar-add-missing]", "Add a date to add this entry.");
    expectEqual(filesIn(...CALENDAR), entriesBefore, "no entry written");
    await app.clear("[data-testid=calendar-add-form] [data-field=hook]");
    await app.setValue("[data-testid=calendar-add-form] [data-field=date]", "2026-03-06");
    await waitForText("[data-testid=calendar-add-missing]", "Add a hook or title to add this entry.");
    await app.type("[data-testid=calendar-add-form] [data-field=channel]", "Substack");
    await app.type("[data-testid=calendar-add-form] [data-field=hook]", "Why systems beat goals");
    await app.clickButton("Add", { within: "[data-testid=calendar-add-form]" });
    published = await rowOf("Why systems beat goals");
    await fileHolds([...CALENDAR, `${published}.md`], ["date: '2026-03-06'", "channel: Substack", "format: Short-form", "status: idea", "stream: knowledge", "entryType: short-form", "\nWhy systems beat goals"]);

    await app.clickButton("+ Add entry");
    await app.clickButton("Project", { within: "[data-testid=calendar-add-form]" });
    await app.setValue("[data-testid=calendar-add-form] select", "seed-project-001");
    await app.setValue("[data-testid=calendar-add-form] [data-field=date]", "2026-03-12");
    await app.type("[data-testid=calendar-add-form] [data-field=hook]", "Shipped the first sprint");
    await app.clickButton("Add", { within: "[data-testid=calendar-add-form]" });
    const project = await rowOf("Shipped the first sprint");
    await fileHolds([...CALENDAR, `${project}.md`], ["format: Build Log", "stream: project", "entryType: build-log", "linkedProjectId: seed-project-001"]);

    await app.clickButton("● Idea", { within: row(published) });
    await app.clickButton("● Drafting", { within: row(published) });
    await fileHolds([...CALENDAR, `${published}.md`], ["status: ready"]);
    await app.clickButton("Copy to clipboard", { within: row(published) });
    await app.waitUntil(async () => expectEqual(clipboardText(), "Why systems beat goals", "clipboard"));
    await app.clickButton("Publish", { within: row(published) });
    await fileHolds([...CALENDAR, `${published}.md`], ["status: published"]);
    await fileHolds([...PERFORMANCE, "2026-03-04-Why-systems-beat-goa.md"], [
      "title: Why systems beat goals\ndate: '2026-03-04'\nplatform: Substack\nopens: 0\nclicks: 0\ncalendarId: " + published,
    ]);

    await app.clickButton("Delete entry", { within: row(published) });
    await fileGone([...CALENDAR, `${published}.md`]);
    await fileGone([...PERFORMANCE, "2026-03-04-Why-systems-beat-goa.md"]);
    expectTrue(existsSync(vaultPath(...CALENDAR, `${project}.md`)), "the other entry stays");
  });

  await check("a spark is promoted to an idea seed and the seed to a big idea thesis", async () => {
    const spark = "[data-spark-id=spark-1]";
    await app.clickButton("↑ Promote", { within: spark });
    for (const n of [1, 2, 3]) await app.click(`${spark} .content-check:nth-of-type(${n}) input`);
    await app.type(`${spark} input[aria-label=Audience]`, "Makers who write");
    await app.setValue(`${spark} select`, "newsletter");
    await app.clickButton("Promote to Idea Seed →", { within: spark });
    await fileGone(["sparks", "spark-1.md"]);
    const idea = await fileWith(["ideas"], "title: Compounding notes");
    const ideaText = readVaultFile("ideas", idea);
    for (const needle of ["pipelineStage: idea_seed", "formatTarget: newsletter", "sourceConnections:\n  - seed-insight-001", "Notes compound like interest", "Makers who write"]) {
      expectTrue(ideaText.includes(needle), `the seed lacks ${JSON.stringify(needle)}:\n${ideaText}`);
    }

    const seed = `[data-seed-id="${idea.slice(0, -3)}"]`;
    await app.clickButton("↑ Promote", { within: seed });
    await app.click(`${seed} .content-check:nth-of-type(1) input`);
    await app.type(`${seed} input[aria-label='Resonant pieces']`, "Newsletter — Compounding, Thread — Notes");
    await app.click(`${seed} .content-check:nth-of-type(2) input`);
    await app.clickButton("Promote to Big Idea Thesis →", { within: seed });
    const big = await fileWith(["big-ideas"], "title: Compounding notes");
    const bigText = readVaultFile("big-ideas", big);
    for (const needle of ["type: bigIdea", "status: active", "audience: Makers who write", "Notes compound like interest"]) {
      expectTrue(bigText.includes(needle), `the thesis lacks ${JSON.stringify(needle)}:\n${bigText}`);
    }
    await fileHolds(["ideas", idea], ["pipelineStage: big_idea_thesis"]);
  });

  await check("the editor: a drafting entry is written, saved after a pause, left, then locked once ready", async () => {
    const seeded = "seed-cal-001";
    await app.clickButton("● Idea", { within: row(seeded) });
    await fileHolds([...CALENDAR, `${seeded}.md`], ["status: drafting"]);
    await app.click(`${row(seeded)} .content-row-hook`);
    await app.waitForView("content-editor");
    await app.type(".content-editor-draft .ProseMirror", "Three small changes made my notes compound.");
    await waitForText("[data-testid=word-count]", "7 words");
    await waitForText("[data-testid=save-state]", "Auto-saved");
    await fileHolds([...CALENDAR, `${seeded}.md`], ["draft: Three small changes made my notes compound."]);
    await app.type(".content-editor-draft .ProseMirror", " Then I left.");
    await app.clickButton("← Content");
    await app.waitForView("content");
    await fileHolds([...CALENDAR, `${seeded}.md`], ["Three small changes made my notes compound. Then I left."]);

    await app.click(`${row(seeded)} .content-row-hook`);
    await app.waitForView("content-editor");
    await app.screenshot("content-editor-light");
    // A hook longer than a line wraps between its words in a field that grows with it, as a note title does.
    await app.setValue(".content-editor-hook", LONG_HOOK);
    await fileHolds([...CALENDAR, `${seeded}.md`], [`\n${LONG_HOOK}`]);
    const hook = await app.execute(`
      const field = document.querySelector('.content-editor-hook');
      const line = parseFloat(getComputedStyle(field).lineHeight);
      return { across: field.scrollWidth <= field.clientWidth + 1, whole: field.clientHeight >= field.scrollHeight - 1, lines: Math.round(field.clientHeight / line) };`);
    expectTrue(hook.across && hook.whole && hook.lines >= 2, `the hook wraps and reads whole: ${JSON.stringify(hook)}`);
    await bothThemes("content-editor-long-hook");
    await app.clickButton("● Drafting");
    await app.find("h1.content-editor-hook");
    await waitForText("[data-testid=save-state]", "Draft locked — cycle status to edit");
    expectEqual(await app.attribute(".content-editor-draft .ProseMirror", "contenteditable"), "false", "locked draft");
    await fileHolds([...CALENDAR, `${seeded}.md`], ["status: ready", "draft: Three small changes made my notes compound. Then I left."]);
    await app.clickButton("← Content");
    await app.waitForView("content");
  });

  await check("the performance log: logged, edited, flagged to the feed and deleted after confirmation", async () => {
    const title = "Newsletter — Why Systems Beat Willpower";
    await app.clickButton("+ Log entry");
    await app.type("[data-testid=log-form] [data-field=title]", title);
    await app.setValue("[data-testid=log-form] [data-field=date]", "2026-03-03");
    await app.type("[data-testid=log-form] [data-field=channel]", "Substack");
    await app.type("[data-testid=log-form] [data-field=reach]", "1500");
    await app.type("[data-testid=log-form] [data-field=engagement]", "30");
    await app.type("[data-testid=log-form] [data-field=notes]", "Hook worked");
    await app.clickButton("Log");
    const file = "2026-03-03-Newsletter-—-Why-Sys.md";
    await fileHolds([...PERFORMANCE, file], [`title: ${title}\ndate: '2026-03-03'\nplatform: Substack\nopens: 1500\nclicks: 30\n`, "\nHook worked"]);

    const log = "[data-testid=performance-log]";
    await app.clickButton("Edit", { within: log });
    await app.setValue(`${log} [data-field=edit-reach]`, "");
    await app.type(`${log} [data-field=edit-reach]`, "1600");
    await app.setValue(`${log} [data-field=edit-note]`, "");
    await app.type(`${log} [data-field=edit-note]`, "Replies surfaced a thesis");
    await app.clickButton("Save", { within: log });
    await fileHolds([...PERFORMANCE, file], ["opens: 1600", "\nReplies surfaced a thesis"]);

    await app.clickButton("Flag signal as insight candidate →", { within: log });
    const capture = await fileWith(["feed"], "Audience signal:");
    expectTrue(
      readVaultFile("feed", capture).includes(`Audience signal: ${title} got 1600 opens, 30 clicks.\n\n→ Replies surfaced a thesis`),
      `feed capture:\n${readVaultFile("feed", capture)}`,
    );
    await fileHolds([...PERFORMANCE, file], ["flaggedAsInsight: true"]);
    await app.find(`${log} button.content-flag:disabled`);

    await app.answerChoice(false);
    await app.clickButton("Delete entry", { within: log });
    await new Promise((resolve) => setTimeout(resolve, 500));
    expectTrue(existsSync(vaultPath(...PERFORMANCE, file)), "kept after Cancel");
    await app.answerChoice(true);
    await app.clickButton("Delete entry", { within: log });
    await fileGone([...PERFORMANCE, file]);
  });

  await check("the banks: a hook, a frame and a story added and removed", async () => {
    const banks = "[data-testid=content-banks]";
    await app.clickButton("+ Add", { within: banks });
    await app.type(`${banks} [data-testid=bank-form] .ProseMirror`, "Most notes die in the inbox.");
    await app.type(`${banks} [data-field=from]`, "Why Systems Win");
    await app.type(`${banks} [data-field=extra]`, "Names the pain");
    await app.clickButton("Add hook", { within: banks });
    const hook = await fileWith(bank("hooks"), "Most notes die in the inbox.");
    await fileHolds([...bank("hooks"), hook], ["from: Why Systems Win", "why: Names the pain"]);

    await app.clickButton("frames", { within: banks });
    await app.clickButton("+ Add", { within: banks });
    await app.type(`${banks} [data-field=text]`, "Systems over goals");
    await app.clickButton("Add frame", { within: banks });
    await fileWith(bank("frames"), "Systems over goals");

    await app.clickButton("stories", { within: banks });
    await app.clickButton("+ Add", { within: banks });
    await app.type(`${banks} [data-testid=bank-form] .ProseMirror`, "I lost a year of notes once.");
    await app.type(`${banks} [data-field=extra]`, " , Newsletter 12,, Thread ,");
    await app.clickButton("Add story", { within: banks });
    const story = await fileWith(bank("stories"), "I lost a year of notes once.");
    await fileHolds([...bank("stories"), story], ["appearedIn:\n  - Newsletter 12\n  - Thread\n"]);
    await waitForText(banks, "In: Newsletter 12 · Thread");
    await app.execute("document.querySelector('[data-testid=calendar]').scrollIntoView();");
    await app.screenshot("content-dashboard-lower-light");

    for (const [tab, folder] of [["stories", "stories"], ["frames", "frames"], ["hooks", "hooks"]]) {
      await app.clickButton(tab, { within: banks });
      await app.clickButton("Remove", { within: banks });
      await app.waitUntil(async () => expectEqual(filesIn(...bank(folder)), [], `${folder} after removing`));
    }
  });

  await check("the weekly content review keeps its ticks across a restart", async () => {
    const review = "[data-testid=content-review]";
    await app.click(`${review} [data-check=logged] input`);
    await app.click(`${review} [data-check=calendar] input`);
    await waitForText("[data-testid=review-progress]", "2 / 4 · 15 min");
    expectEqual(
      JSON.parse(await app.execute("return localStorage.getItem('velmora-content-review');")),
      { weekKey: "2026-03-02", checks: { logged: true, calendar: true } },
      "stored review",
    );
    await app.quit();
    await launch();
    await app.find("[data-testid=app-shell]");
    await app.waitForView("content");
    await waitForText("[data-testid=review-progress]", "2 / 4 · 15 min");
    const ticked = await app.execute("return [...document.querySelectorAll('[data-testid=content-review] [data-check]')].map((li) => li.querySelector('input').checked);");
    expectEqual(ticked, [true, false, true, false], "ticks after the restart");
  });

  await check("the dashboard and the editor in the dark theme", async () => {
    await app.setTheme("dark");
    await app.execute("document.querySelector('main.shell-view').scrollTop = 0;");
    await app.screenshot("content-dashboard-dark");
    await app.execute("document.querySelector('[data-testid=content-review]').scrollIntoView();");
    await app.screenshot("content-dashboard-lower-dark");
    await app.click(`${row("seed-cal-001")} .content-row-hook`);
    await app.waitForView("content-editor");
    await app.screenshot("content-editor-dark");
    await app.setTheme("light");
  });
} catch (error) {
  run.fail("session", error);
} finally {
  await run.finish(app ? [app] : []);
}
