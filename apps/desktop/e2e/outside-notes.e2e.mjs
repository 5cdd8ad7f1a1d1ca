// End-to-end checks of a vault holding files the program did not write, and of the forms a user fills in: reference
// files without an id are each their own item (on screen and on disk), dropped files that cannot be read are listed
// with their reasons (a Latin-1 note among them, whose bytes no later work in the vault touches, a restore from the
// archive included), notes come back from the archive byte for byte (an insight whose keys are tied by an alias, after
// an edit that kept them, and a reference without front matter), the reference list scrolls at 120 items with full-height rows, date fields take typed digits,
// a long title wraps, and the top bar keeps one line at the smallest window. Screenshots of the forms with check
// boxes and date fields in both themes go to --screenshots when given.
//
//   node outside-notes.e2e.mjs --binary <velmora> --driver <WebKitWebDriver> [--screenshots <folder>]
import { existsSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { KEY, TestRun, expectEqual, expectTrue, launchFor, programOptions } from "./harness.mjs";

const { binary, driverPath, shots } = programOptions("outside-notes.e2e.mjs");
const run = new TestRun({ timeoutMs: 300000 });
const scratch = run.scratch("velmora-outside-e2e-");
const install = scratch.installation();
const vaultDir = scratch.folder("Docs Vault");
const check = (name, fn) => run.check(name, fn);

// The interface's clock is pinned, so "today" is this date in every file the views write.
const TODAY = "2026-03-02";

const file = (relative) => join(vaultDir, relative);
const read = (relative) => readFileSync(file(relative), "utf8");
const put = (relative, text) => writeFileSync(file(relative), text);
const mdFiles = (folder) => readdirSync(file(folder)).filter((n) => n.endsWith(".md")).sort();

const DOCS = 100;
const docName = (n) => `doc-${String(n).padStart(3, "0")}`;
const docText = (n) => `# Guide part ${n}\n\nDocumentation written by another tool, without front matter.\n\n- step one\n- step two\n`;
const DROPPED = 30;
// A note saved by an editor set to Latin-1: "é" is the one byte E9, which is not UTF-8.
const LATIN1 = "insights/dropped-latin1.md";
const LATIN1_BYTES = Buffer.from("---\nid: cafe\ntitle: Caf\u00e9 au lait\n---\n\nCr\u00e8me br\u00fbl\u00e9e, na\u00efve.\n", "latin1");

// An insight written elsewhere whose front matter names one key's value from another (an anchor and its alias).
const TIED = "insights/tied-keys.md";
const tiedNote = (title, last = "") =>
  `---\nid: tied-keys\ntitle: ${title}\ndefaults: &d\n  colour: teal   # the user's own\ntheme: *d\naliases: [tied, keys]\n${last}---\n\n` +
  "A note whose front matter names one key's value from another.\n";
// An archived insight whose id is the name of the Latin-1 note: restoring it must not write over that file.
const LATIN1_RECORD = "archive/2026-02-01-insight-dropped-latin1.md";

const refText = (n) => `---\nid: ref-${n}\ntitle: Reference ${n}\ncategory: tool\nurl: ''\ntags: []\ncreated: '2026-02-01'\nupdated: '2026-02-01'\n---\n\nNotes ${n}\n`;
// The last one is filed under a name of its own, not its id.
const refFile = (n) => (n === 19 ? "reference/Reading list.md" : `reference/ref-${n}.md`);

/** Files as a user would bring them: documentation without front matter, and notes this program cannot read. */
function writeOutsideFiles() {
  for (let n = 1; n <= DOCS; n++) put(`reference/${docName(n)}.md`, docText(n));
  // With the starter reference item, 120 in all.
  for (let n = 1; n <= 19; n++) put(refFile(n), refText(n));
  for (let n = 1; n <= DROPPED - 3; n++) put(`insights/dropped-${String(n).padStart(2, "0")}.md`, `# Dropped note ${n}\n\nPlain markdown.\n`);
  writeFileSync(file(LATIN1), LATIN1_BYTES);
  put("insights/dropped-copy.md", "---\nid: seed-insight-001\ntitle: A copy under another name\n---\n\nText\n");
  put("insights/dropped-yaml.md", "---\nid: broken\ntitle: [unclosed\n---\n\nText\n");
  put(TIED, tiedNote("Tied keys"));
  put(LATIN1_RECORD, "---\nid: dropped-latin1\ntitle: An older note of that name\narchivedAt: '2026-02-01'\narchiveType: insight\n---\n");
}

let app;

async function openSection(label) {
  const open = await app.execute(
    "const b = [...document.querySelectorAll('nav .sidebar-section-header')].find((h) => h.textContent.trim() === arguments[0]); return b ? b.getAttribute('aria-expanded') : null;",
    [label],
  );
  if (open !== "true") await app.clickButton(label, { within: "nav" });
}

async function bothThemes(name, before = async () => {}) {
  for (const theme of ["light", "dark"]) {
    await app.setTheme(theme);
    await before();
    await app.screenshot(`${name}-${theme}`);
  }
  await app.setTheme("light");
}

const scrollTo = (css) => app.execute("document.querySelector(arguments[0]).scrollIntoView({ block: 'center' });", [css]);

/** Selects the reference row of `id` and waits until its title field shows `title`. */
async function selectReference(id, title) {
  const row = `[data-reference-id="${id}"]`;
  await scrollTo(row);
  await app.click(row);
  await app.waitUntil(async () => expectEqual(await app.execute("return document.querySelector('.reference-title').value;"), title, "selected"));
}

const noWriteError = async () => expectEqual(await app.exists("[data-testid=write-error-bar]"), false, "no write error");

try {
  app = await launchFor(run, { binary, driverPath, env: install.env, shots, clock: `${TODAY}T09:00:00Z` });
  const docsBefore = {};

  await check("a new vault takes files written elsewhere; those that cannot be read are counted", async () => {
    await app.createVault(vaultDir);
    writeOutsideFiles();
    for (let n = 1; n <= DOCS; n++) docsBefore[docName(n)] = read(`reference/${docName(n)}.md`);
    // The change poll reloads the vault within a few seconds.
    await app.waitUntil(async () => expectEqual(await app.textOf(".unreadable-notice-open"), `⚠ ${DROPPED} files not loaded`, "notice"));
    for (let n = 1; n <= DOCS; n++) expectEqual(read(`reference/${docName(n)}.md`), docsBefore[docName(n)], `${docName(n)} untouched by loading`);
  });

  /** Whether the files-not-loaded notice is what the pointer would meet at its middle (nothing lies over it). */
  const noticeOnTop = () =>
    app.execute(`
      const notice = document.querySelector('[data-testid=unreadable-notice]');
      const box = notice.getBoundingClientRect();
      return notice.contains(document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2));`);

  await check("the list of files not loaded names each file with its folder and reason", async () => {
    await app.click(".unreadable-notice-open");
    await app.find("[data-testid=unreadable-files]");
    expectEqual(await app.textOf("#unreadable-title"), `${DROPPED} files not loaded`, "title");
    const rows = await app.execute(
      "return [...document.querySelectorAll('[data-testid=unreadable-row]')].map((r) => [r.closest('.unreadable-group').querySelector('.unreadable-folder').firstChild.textContent.trim(), r.querySelector('.unreadable-file').textContent, r.querySelector('.unreadable-reason').textContent]);",
    );
    expectEqual(rows.length, DROPPED, "rows");
    expectTrue(rows.every(([folder]) => folder === "insights"), `folders: ${JSON.stringify(rows.map((r) => r[0]))}`);
    const reasons = Object.fromEntries(rows.map(([, name, reason]) => [name, reason]));
    expectEqual(reasons["dropped-01.md"], 'No front matter (a "---" block with an id)', "no front matter");
    // The note's own file (the one its saves go to) wins over a copy that sorts before it.
    expectEqual(reasons["dropped-copy.md"], 'Same id as seed-insight-001.md ("seed-insight-001"): only that file is loaded', "a second file of one id");
    expectTrue(reasons["dropped-yaml.md"].startsWith("Front matter does not parse: "), `broken YAML: ${reasons["dropped-yaml.md"]}`);
    expectEqual(
      reasons["dropped-latin1.md"],
      "Not UTF-8 text (invalid utf-8 sequence of 1 bytes from index 23): left as it is; save it as UTF-8 in another editor to open it here",
      "not UTF-8",
    );
    // The notice lies under the dialog's backdrop, dimmed with the rest of the page, and so under the palette's.
    await app.waitUntil(async () => expectEqual(await noticeOnTop(), false, "the notice above the list's backdrop"));
    await app.screenshot("unreadable-files-light");
    await app.keys(KEY.ESCAPE);
    await app.waitUntil(async () => expectEqual(await app.exists("[data-testid=unreadable-files]"), false, "list closed"));
    await app.setTheme("dark");
    await app.click(".unreadable-notice-open");
    await app.find("[data-testid=unreadable-files] [data-testid=unreadable-row]");
    await app.screenshot("unreadable-files-dark");
    await app.clickButton("Close", { within: "[data-testid=unreadable-files]" });
    await app.waitUntil(async () => expectEqual(await app.exists("[data-testid=unreadable-files]"), false, "list closed"));
    await app.setTheme("light");
    await app.waitUntil(async () => expectEqual(await noticeOnTop(), true, "the notice in sight without a dialog"));
    await app.keys(KEY.CTRL, "k");
    await app.find("[data-testid=command-palette]");
    await app.waitUntil(async () => expectEqual(await noticeOnTop(), false, "the notice above the palette's backdrop"));
    await app.keys(KEY.ESCAPE);
    await app.waitUntil(async () => expectEqual(await app.exists("[data-testid=command-palette]"), false, "palette closed"));
    await app.click(".unreadable-notice-hide");
    await app.waitUntil(async () => expectEqual(await app.exists("[data-testid=unreadable-notice]"), false, "notice hidden"));
    // The top bar keeps the count, and opens the list.
    expectEqual(await app.textOf("[data-testid=unreadable-chip]"), `⚠ ${DROPPED}`, "top bar mark");
    await app.click("[data-testid=unreadable-chip]");
    await app.find("[data-testid=unreadable-files]");
    await app.clickButton("Close", { within: "[data-testid=unreadable-files]" });
  });

  await check("the reference list scrolls at 120 items; every row keeps its full height", async () => {
    await openSection("Assets");
    await app.goTo("Reference", "reference");
    await app.waitUntil(async () => expectEqual(await app.textOf("[data-testid=reference-count]"), "120 items", "count"));
    const [heights, list] = await app.execute(`
      const list = document.querySelector('.reference-list');
      return [[...list.querySelectorAll('.reference-row')].map((r) => r.getBoundingClientRect().height),
              [list.scrollHeight, list.clientHeight]];`);
    expectEqual(heights.length, 120, "rows");
    expectTrue(heights.every((h) => h >= 30), `every row at least 30 px: ${Math.min(...heights)}`);
    expectTrue(list[0] > list[1], `the list scrolls: ${list}`);
    await app.execute("const list = document.querySelector('.reference-list'); list.scrollTop = list.scrollHeight;");
    const last = await app.execute(`
      const list = document.querySelector('.reference-list').getBoundingClientRect();
      const rows = document.querySelectorAll('.reference-row');
      const row = rows[rows.length - 1].getBoundingClientRect();
      return [row.top >= list.top - 1, row.bottom <= list.bottom + 1];`);
    expectEqual(last, [true, true], "the last row is reached by scrolling");
    await bothThemes("reference-120");
  });

  await check("renaming one reference file without an id renames that one only, on screen and on disk", async () => {
    // Listed by its file's name, it opens with that name in its title field.
    await selectReference("doc-002", "doc-002");
    await app.replaceText(".reference-title", "Install guide");
    await app.click(".reference-view .view-title");
    await app.waitUntil(() => expectTrue(read("reference/doc-002.md").includes("title: Install guide"), "renamed on disk"));
    const renamed = read("reference/doc-002.md");
    // The file's name stays its id: only the keys the save changed are written, so no id is added.
    expectTrue(renamed.startsWith(`---\ntitle: Install guide\nupdated: '${TODAY}'\n---\n\n`), `only the changed keys are added:\n${renamed}`);
    expectTrue(renamed.endsWith(docText(2)), `the text stays:\n${renamed}`);
    const titled = await app.execute("return [...document.querySelectorAll('.reference-row-title')].filter((t) => t.textContent === 'Install guide').length;");
    expectEqual(titled, 1, "one row renamed");
    for (let n = 1; n <= DOCS; n++) if (n !== 2) expectEqual(read(`reference/${docName(n)}.md`), docsBefore[docName(n)], `${docName(n)} unchanged`);
    await noWriteError();
  });

  await check("a reference item filed under a name that is not its id is saved to its own file", async () => {
    await selectReference("ref-19", "Reference 19");
    await app.replaceText(".reference-title", "Reading list, sorted");
    await app.click(".reference-view .view-title");
    await app.waitUntil(() => expectTrue(read(refFile(19)).includes("title: Reading list, sorted"), "saved to its own file"));
    expectEqual(existsSync(file("reference/ref-19.md")), false, "no second file named by the id");
    expectEqual(mdFiles("reference").length, 120, "files");
    await noWriteError();
  });

  await check("archiving one reference file without an id archives that one only, on screen and on disk", async () => {
    await scrollTo('[data-reference-id="doc-003"]');
    await app.click('[data-reference-id="doc-003"]');
    await app.clickButton("Archive", { within: ".reference-view" });
    await app.waitUntil(() => expectEqual(existsSync(file("reference/doc-003.md")), false, "doc-003 removed"));
    expectTrue(existsSync(file(`archive/${TODAY}-reference-doc-003.md`)), "archive record written");
    await app.waitUntil(async () => expectEqual(await app.textOf("[data-testid=reference-count]"), "119 items", "count"));
    expectEqual(mdFiles("reference").length, 119, "files left");
    for (let n = 4; n <= DOCS; n++) expectEqual(read(`reference/${docName(n)}.md`), docsBefore[docName(n)], `${docName(n)} unchanged`);
    expectEqual(read("reference/doc-001.md"), docsBefore["doc-001"], "doc-001 unchanged");
    await noWriteError();
  });

  await check("a long title wraps in its field and reads whole", async () => {
    const long = "A very long reference title that goes on and on well past the width of the editor pane, so that it must wrap";
    await app.click('[data-reference-id="doc-002"]');
    await app.setValue(".reference-title", "");
    await app.type(".reference-title", long);
    const [value, height, scroll, client, lineHeight] = await app.execute(`
      const t = document.querySelector('.reference-title');
      return [t.value, t.getBoundingClientRect().height, t.scrollHeight, t.clientHeight, parseFloat(getComputedStyle(t).lineHeight)];`);
    expectEqual(value, long, "title");
    expectTrue(height > lineHeight * 1.5, `wrapped over more than one line: ${height} px`);
    expectTrue(scroll <= client + 1, `nothing hidden: ${scroll} > ${client}`);
    await app.screenshot("reference-long-title-light");
    await app.click(".reference-view .view-title");
    await app.waitUntil(() => expectTrue(read("reference/doc-002.md").includes("A very long reference title"), "saved"));
  });

  await check("notes come back from the archive as they were written; a restore onto a file not loaded is refused", async () => {
    // An edit keeps the keys the user wrote, tied by an alias, byte for byte.
    await app.goTo("Insights", "insights");
    await app.click('[data-testid=note-card][data-id="tied-keys"]');
    await app.waitUntil(async () => expectEqual(await app.attribute("[data-testid=note-editor]", "data-note-id"), "tied-keys", "opened"));
    await app.replaceText("[aria-label=Title]", "Tied, edited");
    await app.keys(KEY.CTRL, "s");
    const edited = tiedNote("Tied, edited", `updated: '${TODAY}'\n`);
    await app.waitUntil(() => expectEqual(read(TIED), edited, "saved with the user's keys"));
    await app.answerChoice(true);
    await app.clickButton("Archive", { within: "[data-testid=note-editor] .k-footer" });
    await app.waitForView("insights");
    await app.waitUntil(() => expectEqual(existsSync(file(TIED)), false, "archived"));

    await openSection("Archive");
    await app.goTo("Archived Items", "archive");
    for (const [id, path, text] of [
      ["tied-keys", TIED, edited],
      ["doc-003", "reference/doc-003.md", docsBefore["doc-003"]],
    ]) {
      await app.clickButton("Restore", { within: `[data-archive-id="${id}"]`, inPage: true });
      await app.waitUntil(() => expectEqual(existsSync(file(path)) ? read(path) : null, text, `${id} restored as it was`));
    }
    await noWriteError();

    await app.clickButton("Restore", { within: '[data-archive-id="dropped-latin1"]', inPage: true });
    await app.find("[data-testid=write-error-bar]");
    expectEqual(readFileSync(file(LATIN1)).equals(LATIN1_BYTES), true, "the Latin-1 note's bytes");
    expectTrue(existsSync(file(LATIN1_RECORD)), "its record stays");
    expectTrue((await app.textOf("[data-testid=write-error-bar]")).includes("it was not loaded"), "the bar says why");
    await app.clickButton("Dismiss", { within: "[data-testid=write-error-bar]" });
    await noWriteError();
  });

  await check("date fields take typed digits; the content forms in both themes", async () => {
    await app.goTo("Content Dashboard", "content");
    await app.clickButton("+ Add entry");
    const date = "[data-testid=calendar-add-form] [data-field=date]";
    await app.setValue(date, "");
    await app.click(date);
    await app.type(date, "20260315");
    expectEqual(await app.execute("return document.querySelector(arguments[0]).value;", [date]), "2026-03-15", "typed date");
    await app.keys(KEY.ARROW_UP);
    expectEqual(await app.execute("return document.querySelector(arguments[0]).value;", [date]), "2026-03-16", "a day up");
    await app.clickButton("+ Log entry");
    const logDate = "[data-testid=log-form] [data-field=date]";
    await app.setValue(logDate, "");
    await bothThemes("content-forms", () => scrollTo("[data-testid=calendar-add-form]"));
    await bothThemes("content-log-form", () => scrollTo("[data-testid=log-form]"));
    await app.click("[data-testid=content-review] [data-check=logged] input");
    await bothThemes("content-review", () => scrollTo("[data-testid=content-review]"));
  });

  await check("the check boxes of the daily maintenance and the sprint tasks follow the theme", async () => {
    await app.goTo("Command Center", "command");
    await scrollTo("[data-testid=system-health]");
    await app.click("[data-testid=system-health] .cc-fold-header");
    await app.click("[data-testid=system-health] input[type=checkbox]");
    await bothThemes("maintenance", () => scrollTo("[data-testid=system-health]"));
    const colours = await app.execute(`
      const box = document.querySelector('[data-testid=system-health] input[type=checkbox]:not(:checked)');
      return [getComputedStyle(box).backgroundColor, getComputedStyle(document.body).backgroundColor];`);
    expectTrue(colours[0] !== "rgb(255, 255, 255)", `an empty box is not white in the light theme either: ${colours}`);

    await openSection("Projects");
    await app.clickButton("Get started with Velmora", { within: "nav" });
    await app.waitForView("project");
    await app.clickButton("Execution", { within: "[data-testid=project-dashboard]" });
    await app.click("input[aria-label^='Done:']");
    await bothThemes("sprint-tasks");
    await app.setTheme("dark");
    const dark = await app.execute(
      "const box = document.querySelector(\"input[aria-label^='Done:']:not(:checked)\"); return getComputedStyle(box).backgroundColor;",
    );
    expectTrue(dark !== "rgb(255, 255, 255)", `an empty box in the dark theme is dark: ${dark}`);
    await app.setTheme("light");
    await app.clickButton("Outputs", { within: "[data-testid=project-dashboard]" });
    await app.clickButton("+ Add entry");
    await bothThemes("build-log-form");
  });

  await check("the graph's tooltip leaves the hovered node and its label in sight", async () => {
    await openSection("Views");
    await app.goTo("Graph View", "graph");
    await app.waitUntil(async () => expectEqual(await app.attribute("svg.graph-canvas", "data-layout"), "done", "layout"), 60000);
    const node = '[data-node-id="seed-insight-001"] circle';
    const circle = await app.find(node);
    const origin = { "element-6066-11e4-a52e-4f735466cecf": circle };
    await app.session.cmd("POST", "/actions", {
      actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [{ type: "pointerMove", duration: 0, origin, x: 0, y: 0 }] }],
    });
    await app.find("[data-testid=graph-tooltip]");
    const overlaps = await app.execute(`
      const box = (e) => e.getBoundingClientRect();
      const meets = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      const tip = box(document.querySelector('[data-testid=graph-tooltip]'));
      const g = document.querySelector('[data-node-id="seed-insight-001"]');
      return [meets(tip, box(g.querySelector('circle'))), meets(tip, box(g.querySelector('text')))];`);
    expectEqual(overlaps, [false, false], "tooltip over the node, over its label");
    await app.screenshot("graph-hover-light");
    await app.session.cmd("DELETE", "/actions");
  });

  await check("the Latin-1 note is left byte for byte as it was", async () => {
    expectEqual(readFileSync(file(LATIN1)).equals(LATIN1_BYTES), true, "bytes of the Latin-1 note");
  });

  await check("at the smallest window the top bar keeps one line", async () => {
    const rect = await app.session.cmd("POST", "/window/rect", { width: 300, height: 200 });
    try {
      await app.waitUntil(async () => {
        const width = await app.execute("return window.innerWidth;");
        expectTrue(width <= rect.width, `window ${width} wide`);
      });
      const bottoms = await app.execute(`
        const bar = document.querySelector('[data-testid=top-bar]').getBoundingClientRect();
        return [bar.height, Math.max(...[...document.querySelectorAll('[data-testid=top-bar] button, [data-testid=top-bar] span')]
          .filter((e) => e.getClientRects().length > 0).map((e) => e.getBoundingClientRect().bottom))];`);
      expectEqual(bottoms[0], 40, "top bar height");
      expectTrue(bottoms[1] <= 40.5, `nothing in the top bar below its edge: ${bottoms[1]}`);
      await app.screenshot("smallest-window-light");
    } finally {
      await app.session.cmd("POST", "/window/rect", { width: 1100, height: 700 });
    }
  });
} catch (error) {
  run.fail("session", error);
} finally {
  await run.finish(app ? [app] : []);
}
