// End-to-end checks of the knowledge pipeline on the real program: captures of each type into the feed, a flagged
// one converted through the three-gate filter into an insight, a batch skipped into the archive; a blank insight
// from Ctrl+N with its title rule, guard, save and autosave, linked to another with a reason, flagged as a spark;
// archiving a linked insight and a blank one; a connection whose topic tag makes a map-of-content candidate that is
// confirmed, questioned, archived, restored and deleted; an idea and a big idea, each archived. Every flow checks the
// files written. Screenshots of each view in both themes go to --screenshots when given.
//
//   node knowledge.e2e.mjs --binary <velmora> --driver <WebKitWebDriver> [--screenshots <folder>]
import { existsSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { KEY, TestRun, expectEqual, expectTrue, launchFor, programOptions } from "./harness.mjs";

const { binary, driverPath, shots } = programOptions("knowledge.e2e.mjs");
const run = new TestRun({ timeoutMs: 350000 });
const scratch = run.scratch("velmora-knowledge-e2e-");
const install = scratch.installation();
const vaultDir = scratch.folder("Knowledge Vault");

// The day the run lives in: every date the program writes is this one.
const TODAY = "2026-03-02";
const check = (name, fn) => run.check(name, fn);
let app;

// --- the vault on disk ---------------------------------------------------------------------------------------

const notePath = (folder, id) => join(vaultDir, folder, `${id}.md`);
const readNote = (folder, id) => readFileSync(notePath(folder, id), "utf8");
const noteIds = (folder) =>
  existsSync(join(vaultDir, folder))
    ? readdirSync(join(vaultDir, folder))
        .filter((n) => n.endsWith(".md"))
        .map((n) => n.slice(0, -3))
        .sort()
    : [];
const readJson = (relative) => JSON.parse(readFileSync(join(vaultDir, relative), "utf8"));

/** Waits until `fn` (reading the disk) holds; the store writes in the background. */
const onDisk = (fn, what) =>
  app.waitUntil(async () => {
    if (!(await fn())) throw new Error(`not on disk yet: ${what}`);
  });

/** The ids of `folder` that were not in `before`. */
const newIds = (folder, before) => noteIds(folder).filter((id) => !before.includes(id));

// --- the page ------------------------------------------------------------------------------------------------

/** Clicks the button reading `text` inside `within` and returns the texts of `css` once React has drawn. */
const CLICK_AND_READ = `
  const [within, text, css, done] = arguments;
  const root = document.querySelector(within);
  const b = root && [...root.querySelectorAll("button")].find((x) => x.textContent.trim() === text);
  if (!b) { done({ error: "no button " + text }); return; }
  b.click();
  setTimeout(() => done({ value: [...document.querySelectorAll(css)].map((e) => e.innerText) }), 0);`;

async function clickAndRead(within, text, css) {
  const answer = await app.executeAsync(CLICK_AND_READ, [within, text, css]);
  if (answer.error) throw new Error(answer.error);
  return answer.value;
}

/** Types into a rich-text field: a click places the caret, then the keys go in. */
async function typeRich(css, text) {
  await app.click(css);
  await app.type(css, text);
}

async function answerGate(answers) {
  for (const [i, answer] of answers.entries()) {
    await app.click(`[data-testid=three-gate-filter] .gate-question:nth-child(${i + 1}) .gate-answer:${answer ? "first-child" : "last-child"}`);
  }
}

const texts = (css) => app.textsOf(css);

async function expectTexts(css, expected, what) {
  await app.waitUntil(async () => expectEqual(await texts(css), expected, what));
}

/** The current view's screenshot in the current theme. */
const shot = (name) => app.screenshot(name);

try {
  app = await launchFor(run, { binary, driverPath, env: install.env, shots, clock: `${TODAY}T09:00:00Z` });
  await app.createVault(vaultDir);

  let captureIds; // capture type → id
  let converted; // the insight made from a capture
  let blank; // the insight made blank from Ctrl+N

  await check("captures of each type land first in the feed and on disk; listings follow the file names", async () => {
    await app.goTo("Feed / Inbox", "feed");
    await shot("feed-light");
    const before = noteIds("feed");
    const captures = [
      ["✦ Idea", "Constraints breed creative solutions", "idea"],
      ["? Question", "Which habit compounds the fastest?", "question"],
      ['" Quote', "We shape our tools and then they shape us", "quote"],
      ["☐ Task", "Email Ana about the reading group", "task"],
    ];
    for (const [chip, text] of captures) {
      await app.clickButton("+ Capture");
      await app.clickButton(chip, { within: "[data-testid=capture-form]" });
      await typeRich(".feed-capture-text .ProseMirror", text);
      const recent = await clickAndRead("[data-testid=capture-form]", "Save to Feed", "[data-testid=feed-recent] .feed-card-text");
      expectEqual(recent[0], text, "a new capture comes first");
    }
    const added = newIds("feed", before);
    expectEqual(added.length, 4, "four capture files");
    await onDisk(() => added.every((id) => /captureType: (idea|question|quote|task)/.test(readNote("feed", id))), "capture types");
    const byType = Object.fromEntries(added.map((id) => [readNote("feed", id).match(/captureType: (\w+)/)[1], id]));
    for (const [, text, type] of captures) {
      const file = readNote("feed", byType[type]);
      expectTrue(file.startsWith(`---\nid: ${byType[type]}\nflagged: false\ncreated: '${TODAY}T`), `front matter of the ${type} capture:\n${file}`);
      expectTrue(file.endsWith(`---\n\n${text}\n`), `body of the ${type} capture:\n${file}`);
    }
    // Once the store reads the folder again, the unflagged captures are listed in file-name order.
    const unflagged = noteIds("feed").filter((id) => !readNote("feed", id).includes("flagged: true"));
    await app.waitUntil(
      async () =>
        expectEqual(
          await app.execute("return [...document.querySelectorAll('[data-testid=feed-recent] [data-testid=feed-card]')].map((c) => c.dataset.id);"),
          unflagged,
          "recent captures in file-name order",
        ),
    );
    captureIds = byType;
  });

  await check("a flagged capture goes through the gate into the editor; the feed file is gone and the day counts it", async () => {
    const id = captureIds.idea;
    await app.click(`[data-testid=feed-card][data-id="${id}"] button[aria-label='Flag for processing']`);
    await onDisk(() => readNote("feed", id).includes("flagged: true"), "flag");
    await app.waitUntil(async () =>
      expectEqual(
        (await texts("[data-testid=feed-flagged] .feed-card-text")).sort(),
        ["Constraints breed creative solutions", "Writing is the art of paying attention twice: once to the world, once to your own thinking."],
        "flagged captures",
      ),
    );
    await shot("feed-flagged-light");
    const insightsBefore = noteIds("insights");
    await app.click(`[data-testid=feed-card][data-id="${id}"] .k-btn--knowledge`);
    await app.find("[data-testid=three-gate-filter]");
    await answerGate([true, true, true]);
    await app.waitUntil(async () => expectEqual(await app.textOf("[data-testid=gate-verdict]"), "3/3 — Strong signal — this is insight-grade material.", "verdict"));
    await shot("gate-light");
    await app.clickButton("Open Editor →");
    await app.waitForView("editor");
    await app.find("[data-testid=gate-banner]");
    const [made] = newIds("insights", insightsBefore);
    converted = made;
    expectTrue(made !== undefined, "an insight file");
    await onDisk(() => !existsSync(notePath("feed", id)), "the capture's file removed");
    const file = readNote("insights", made);
    expectEqual(
      file,
      `---\nid: ${made}\ntitle: Constraints breed creative solutions\nstatus: raw\nlinks: []\ncreated: '${TODAY}'\nupdated: '${TODAY}'\ntype: insight\ntags:\n  - '#raw'\n---\n\nConstraints breed creative solutions\n`,
      "the new insight's file",
    );
    const day = readJson(".velmora/today.json");
    expectEqual([day.date, day.kpi.insights, day.kpi.notesProcessed], [TODAY, 1, 1], "today's counters");
    await typeRich("[data-testid=note-editor] .k-section .ProseMirror", " — limits focus the search");
    await app.clickButton("Save");
    await app.waitUntil(async () => expectEqual(await app.textOf("[data-testid=save-status]"), "Auto-saved", "save status"));
    await onDisk(() => readNote("insights", made).includes("Constraints breed creative solutions — limits focus the search"), "the saved insight text");
    await shot("editor-light");
  });

  await check("a batch skips the remaining flagged capture into the archive", async () => {
    await app.goTo("Feed / Inbox", "feed");
    await app.clickButton("Process All (1)");
    await app.waitUntil(async () => expectEqual(await app.textOf(".feed-batch-header span"), "Processing 1 item", "batch header"));
    await shot("batch-light");
    await app.clickButton("Cancel / Skip", { within: "[data-testid=batch-overlay]" });
    await app.waitUntil(async () => expectEqual(await app.exists("[data-testid=batch-overlay]"), false, "overlay gone"));
    await onDisk(() => existsSync(join(vaultDir, "archive", `${TODAY}-feed-seed-003.md`)) && !existsSync(notePath("feed", "seed-003")), "archived capture");
    const record = readFileSync(join(vaultDir, "archive", `${TODAY}-feed-seed-003.md`), "utf8");
    expectTrue(record.includes(`archivedAt: '${TODAY}'\narchiveType: feed\n`), `archive record:\n${record}`);
  });

  await check("a blank insight from Ctrl+N: a title is required, the guard holds, Ctrl+S saves, typing autosaves", async () => {
    const before = noteIds("insights");
    await app.keys(KEY.CTRL, "n");
    await app.find("[data-testid=three-gate-filter]");
    await answerGate([true, false, true]);
    await app.clickButton("Open Editor →");
    await app.find("[data-testid=note-editor]");
    await app.waitUntil(async () => expectEqual(await app.textOf("[data-testid=gate-banner]"), "Not all gates passed — save it anyway or discard it.", "banner"));
    blank = await app.attribute("[data-testid=note-editor]", "data-note-id");
    await app.answerChoice(true);
    await app.clickButton("Save");
    await app.clickButton("Feed / Inbox", { within: "nav" });
    await app.find("[data-testid=unsaved-dialog]");
    expectTrue((await app.textOf("[data-testid=unsaved-dialog]")).includes("Unsaved insight note will be lost. Leave anyway?"), "guard message");
    await app.clickButton("Stay");
    expectEqual(newIds("insights", before), [], "nothing written before a title");
    await app.type("[aria-label=Title]", "Limits make choices easier");
    await app.keys(KEY.CTRL, "s");
    await onDisk(() => existsSync(notePath("insights", blank)), "the saved blank insight");
    await app.waitUntil(async () => expectEqual(await app.textOf("[data-testid=save-status]"), "Auto-saved", "save status"));
    expectTrue(readNote("insights", blank).includes("title: Limits make choices easier\nstatus: raw\n"), "title written");
    await typeRich("[data-testid=note-editor] .k-section .ProseMirror", "Fewer options, faster decisions");
    await onDisk(() => readNote("insights", blank).includes("---\n\nFewer options, faster decisions\n"), "autosaved text");
  });

  await check("linking writes only the linking note; the target lists the backlink; a linked note becomes a spark", async () => {
    const target = readFileSync(notePath("insights", converted), "utf8");
    await app.clickButton("+ Add connection [[ ]]");
    await app.find("[data-testid=link-modal]");
    await app.type("#link-target-search", "constraints");
    await app.click("[data-testid=link-candidates] .link-candidate");
    await app.clickButton("↓ downstream");
    await app.type("#link-reason", "Both say limits help");
    await shot("link-modal-light");
    await app.clickButton("Add Link");
    await onDisk(() => readNote("insights", blank).includes(`links:\n  - id: ${converted}\n    reason: Both say limits help\n    direction: downstream\n`), "the link");
    expectTrue(readNote("insights", blank).includes("status: linked"), "linked status");
    expectEqual(readFileSync(notePath("insights", converted), "utf8"), target, "the target's file is unchanged");
    await app.click("[data-testid=insight-connections] .insight-link-open");
    await app.waitUntil(async () => expectEqual(await app.attribute("[data-testid=note-editor]", "data-note-id"), converted, "target opened"));
    await app.waitUntil(async () => {
      const rows = await app.execute("return [...document.querySelectorAll('[data-testid=backlink] span')].map((s) => s.textContent);");
      expectEqual(rows, ["insight", "Limits make choices easier", '"Both say limits help"'], "backlinks");
    });
    await app.clickButton("Back");
    await app.waitUntil(async () => expectEqual(await app.attribute("[data-testid=note-editor]", "data-note-id"), blank, "back to the linking note"));
    const sparksBefore = noteIds("sparks");
    await app.clickButton("Flag as Spark");
    await onDisk(() => newIds("sparks", sparksBefore).length === 1, "a spark file");
    const [spark] = newIds("sparks", sparksBefore);
    expectEqual(
      readNote("sparks", spark),
      `---\nid: ${spark}\ntitle: Limits make choices easier\ncreated: '${TODAY}'\nage_weeks: 0\nflag: null\nsourceInsight: ${blank}\nangle: ''\n---\n\n`,
      "the spark",
    );
    await app.find(".insight-spark-label");
    await app.click(".note-side-tab:last-child");
    await shot("editor-graph-light");
    await app.click(".note-side-tab:first-child");
  });

  await check("archiving a linked-to insight removes the links to it, with no dialog afterwards", async () => {
    await app.click("[data-testid=insight-connections] .insight-link-open");
    await app.waitUntil(async () => expectEqual(await app.attribute("[data-testid=note-editor]", "data-note-id"), converted, "target opened"));
    await app.answerChoice(true);
    await app.clickButton("Archive", { within: "[data-testid=note-editor] .k-footer" });
    await app.waitForView("insights");
    await onDisk(() => existsSync(join(vaultDir, "archive", `${TODAY}-insight-${converted}.md`)) && !existsSync(notePath("insights", converted)), "archived insight");
    await onDisk(() => readNote("insights", blank).includes("links: []"), "the link removed from the other note");
    await new Promise((r) => setTimeout(r, 800));
    expectEqual(await app.exists("[data-testid=unsaved-dialog]"), false, "no unsaved-changes dialog");
    expectEqual(existsSync(notePath("insights", converted)), false, "never written back");
  });

  await check("archiving a blank new insight leaves no file at all", async () => {
    const insights = noteIds("insights");
    const archive = readdirSync(join(vaultDir, "archive")).sort();
    await app.keys(KEY.CTRL, "n");
    await answerGate([true, true, true]);
    await app.clickButton("Open Editor →");
    await app.find("[data-testid=note-editor]");
    await app.type("[aria-label=Title]", "Never kept");
    await app.answerChoice(true);
    await app.clickButton("Archive", { within: "[data-testid=note-editor] .k-footer" });
    await app.waitForView("insights");
    await new Promise((r) => setTimeout(r, 800));
    expectEqual(await app.exists("[data-testid=unsaved-dialog]"), false, "no unsaved-changes dialog");
    expectEqual(noteIds("insights"), insights, "no insight file");
    expectEqual(readdirSync(join(vaultDir, "archive")).sort(), archive, "no archive record");
    // The insight list follows the file names.
    await expectTexts("[data-testid=note-card] .note-card-title", insights.map((id) => readNote("insights", id).match(/title: (.*)\n/)[1]), "insight list");
    await shot("insights-light");
  });

  let connection;
  await check("a new connection with two sources, a bridge and a topic tag; three tagged connections give a candidate", async () => {
    // Two connections carrying the tag already, as another device would have written them.
    for (const id of ["e2e-conn-a", "e2e-conn-b"]) {
      writeFileSync(
        notePath("connections", id),
        `---\nid: ${id}\ntitle: Earlier ${id}\nsources:\n  - seed-insight-001\n  - seed-insight-002\nbridge: Earlier bridge\ncreated: '${TODAY}'\nupdated: '${TODAY}'\ntype: connection\ntags:\n  - '#linked'\n  - '#e2e-topic'\n---\n`,
      );
    }
    await app.goTo("Connections", "connections");
    await expectTexts("[data-testid=note-card] .note-card-title", ["Earlier e2e-conn-a", "Earlier e2e-conn-b", "Capture + Processing = Compounding Knowledge"], "connections in file-name order");
    const before = noteIds("connections");
    await app.clickButton("+ New Connection");
    await app.waitForView("connection-editor");
    await app.type("[data-testid=source-picker] input", "small");
    await app.click("[data-testid=source-picker] .connection-choice");
    await app.clickButton("+ Add source note");
    await app.type("[data-testid=source-picker] input", "limits");
    await app.click("[data-testid=source-picker] .connection-choice");
    await typeRich("[data-testid=connection-bridge] .ProseMirror", "Small limits, repeated, compound");
    await app.clickButton("Save bridge — unlock body");
    await app.type("input[aria-label='Topic tag']", "E2E-topic");
    await app.keys(KEY.ENTER);
    await typeRich("[data-testid=connection-text] .ProseMirror", "Constraints applied daily add up");
    await shot("connection-editor-light");
    expectEqual(newIds("connections", before), [], "nothing written before Save Connection");
    await app.clickButton("Save Connection");
    await app.waitForView("connections");
    await onDisk(() => newIds("connections", before).length === 1, "the connection file");
    [connection] = newIds("connections", before);
    expectEqual(
      readNote("connections", connection),
      `---\nid: ${connection}\ntitle: Small limits, repeated, compound\nsources:\n  - seed-insight-001\n  - ${blank}\nbridge: Small limits, repeated, compound\ncreated: '${TODAY}'\nupdated: '${TODAY}'\ntype: connection\ntags:\n  - '#linked'\n  - '#e2e-topic'\n---\n\nConstraints applied daily add up\n`,
      "the connection's file",
    );
    await onDisk(() => readJson(".velmora/moc-candidates.json").some((c) => c.theme === "e2e topic"), "the candidate");
    const candidate = readJson(".velmora/moc-candidates.json").find((c) => c.theme === "e2e topic");
    expectEqual([candidate.count, [...candidate.notes].sort()], [3, [connection, "e2e-conn-a", "e2e-conn-b"].sort()], "candidate notes");
    await shot("connections-light");
  });

  await check("a confirmed candidate becomes a map; its question, archive, restore and deletion reach its file", async () => {
    await app.goTo("MOCs", "mocs");
    await app.find("[data-testid=moc-candidate]");
    await shot("mocs-candidate-light");
    const before = noteIds("mocs");
    await app.clickButton("Confirm", { within: "[data-testid=mocs-candidates]" });
    await onDisk(() => newIds("mocs", before).length === 1, "the map file");
    const [moc] = newIds("mocs", before);
    await onDisk(() => readJson(".velmora/moc-candidates.json").length === 0, "candidates emptied");
    const file = readNote("mocs", moc);
    expectTrue(file.startsWith(`---\nid: ${moc}\ntheme: e2e topic\ntag: e2e-topic\ncontributingNotes:\n`), `map front matter:\n${file}`);
    expectTrue(file.includes(`confirmedAt: '${TODAY}'\nstatus: active\n---\n\nEmerging pattern around "e2e topic" from 3 Connection Notes.\n`), `map body:\n${file}`);
    await app.click(`[data-testid=moc-card][data-id="${moc}"] .mocs-card-header`);
    await app.type("input[aria-label='Add a question']", "Where does it stop working?");
    await app.keys(KEY.ENTER);
    await onDisk(() => readNote("mocs", moc).includes("questions:\n  - Where does it stop working?\n"), "the question");
    await shot("mocs-light");
    await app.setTheme("dark");
    await shot("mocs-dark");
    await app.setTheme("light");
    await app.clickButton("Archive", { within: `[data-testid=moc-card][data-id="${moc}"]` });
    await onDisk(() => readNote("mocs", moc).includes("status: archived"), "archived map");
    await app.clickButton("Restore", { within: "[data-testid=mocs-archived]" });
    await onDisk(() => readNote("mocs", moc).includes("status: active"), "restored map");
    await app.click(`[data-testid=moc-card][data-id="${moc}"] .mocs-card-header`);
    await app.clickButton("Archive", { within: `[data-testid=moc-card][data-id="${moc}"]` });
    await app.clickButton("Delete", { within: "[data-testid=mocs-archived]" });
    await onDisk(() => !existsSync(notePath("mocs", moc)), "deleted map");
  });

  await check("an idea with a source, stage Idea Seed and a format target; a big idea with a thesis; each archived", async () => {
    await app.goTo("Ideas", "ideas");
    const before = noteIds("ideas");
    await app.clickButton("+ New Idea");
    await app.waitForView("idea-editor");
    await app.type("[aria-label=Title]", "A course on working with limits");
    await app.clickButton("+ Link insight or connection");
    await app.type("[data-testid=idea-source-picker] input", "small limits");
    await app.click("[data-testid=idea-source-picker] .idea-candidate");
    await app.clickButton("Idea Seed");
    await app.clickButton("Newsletter");
    await onDisk(() => newIds("ideas", before).length === 1 && readNote("ideas", newIds("ideas", before)[0]).includes("formatTarget: newsletter"), "the idea");
    const [idea] = newIds("ideas", before);
    expectEqual(
      readNote("ideas", idea),
      `---\nid: ${idea}\ntitle: A course on working with limits\ntype: idea\npipelineStage: idea_seed\nformatTarget: newsletter\nsourceConnections:\n  - ${connection}\npossibleOutputs: []\ncreated: '${TODAY}'\nstatus: idea\ntags:\n  - '#idea'\n---\n\n`,
      "the idea's file",
    );
    await shot("idea-editor-light");
    await app.answerChoice(true);
    await app.clickButton("Archive", { within: "[data-testid=idea-editor] .k-footer" });
    await app.waitForView("ideas");
    await onDisk(() => existsSync(join(vaultDir, "archive", `${TODAY}-idea-${idea}.md`)) && !existsSync(notePath("ideas", idea)), "archived idea");

    const bigBefore = noteIds("big-ideas");
    await app.clickButton("+ New Big Idea");
    await app.waitForView("idea-editor");
    await app.type("[aria-label=Title]", "Limits are a feature");
    await typeRich("[data-testid=idea-editor] .k-section .ProseMirror", "My argument is that constraints speed up good work.");
    await onDisk(() => newIds("big-ideas", bigBefore).length === 1 && readNote("big-ideas", newIds("big-ideas", bigBefore)[0]).includes("speed up good work."), "the big idea");
    const [big] = newIds("big-ideas", bigBefore);
    expectEqual(
      readNote("big-ideas", big),
      `---\nid: ${big}\ntitle: Limits are a feature\naudience: ''\ntype: bigIdea\nsourceConnections: []\npossibleOutputs: []\ncreated: '${TODAY}'\nstatus: active\n---\n\n## Thesis\n\nMy argument is that constraints speed up good work.\n`,
      "the big idea's file",
    );
    await shot("big-idea-editor-light");
    await app.answerChoice(true);
    await app.clickButton("Archive", { within: "[data-testid=idea-editor] .k-footer" });
    await app.waitForView("ideas");
    await onDisk(() => existsSync(join(vaultDir, "archive", `${TODAY}-bigIdea-${big}.md`)) && !existsSync(notePath("big-ideas", big)), "archived big idea");
    await expectTexts("[data-testid=note-card] .note-card-title", ["Weekly knowledge digest for yourself"], "ideas list");
    await shot("ideas-light");
  });

  await check("every knowledge view in the dark theme", async () => {
    await app.setTheme("dark");
    await app.goTo("Feed / Inbox", "feed");
    await shot("feed-dark");
    await app.clickButton("→ Convert to Insight Note");
    await answerGate([true, false, false]);
    await shot("gate-dark");
    await app.clickButton("Cancel / Skip");
    await app.goTo("Insights", "insights");
    await shot("insights-dark");
    await app.click(`[data-testid=note-card][data-id="${blank}"]`);
    await app.waitForView("editor");
    await shot("editor-dark");
    await app.clickButton("+ Add connection [[ ]]");
    await app.type("#link-target-search", "p");
    await shot("link-modal-dark");
    await app.clickButton("Cancel", { within: "[data-testid=link-modal]" });
    await app.goTo("Connections", "connections");
    await shot("connections-dark");
    await app.click(`[data-testid=note-card][data-id="${connection}"]`);
    await app.waitForView("connection-editor");
    await shot("connection-editor-dark");
    await app.goTo("Ideas", "ideas");
    await shot("ideas-dark");
    await app.click("[data-testid=note-card]");
    await app.waitForView("idea-editor");
    await shot("idea-editor-dark");
  });
} catch (error) {
  run.fail("session", error);
} finally {
  await run.finish(app ? [app] : []);
}
