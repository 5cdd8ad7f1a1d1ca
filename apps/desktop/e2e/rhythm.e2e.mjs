// End-to-end checks of the daily and weekly rhythm on the real program, with the interface's clock pinned to a
// Saturday: the command center plans and closes a day (outcome, focus items, KPIs, a deep block, the small lists, a
// map-of-content nudge, the check-in), and the weekly review runs in full and abbreviated over a prepared vault.
// Every flow checks the files written. Screenshots of both views in both themes go to --screenshots when given.
//
//   node rhythm.e2e.mjs --binary <velmora> --driver <WebKitWebDriver> [--screenshots <folder>]
import { existsSync, mkdirSync, readFileSync, readdirSync, utimesSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { KEY, Program, TestRun, expectEqual, expectTrue, programOptions } from "./harness.mjs";

const { binary, driverPath, shots } = programOptions("rhythm.e2e.mjs");
const run = new TestRun({ timeoutMs: 230000 });
const scratch = run.scratch("velmora-rhythm-e2e-");

// A Saturday morning in every time zone.
const CLOCK = "2026-03-07T10:00:00Z";
const NOW = Date.parse(CLOCK);
const DAY = 86_400_000;
const TODAY = "2026-03-07";

let app;
const launch = async (name) => {
  app = await Program.launch({ binary, driverPath, env: scratch.installation(name).env, shots, clock: CLOCK });
};
run.onCleanup((hung) => app?.quit(hung));
const check = (name, fn) => run.check(name, fn);

const readJson = (dir, relative) => JSON.parse(readFileSync(join(dir, relative), "utf8"));
const readText = (dir, relative) => readFileSync(join(dir, relative), "utf8");
const mdFiles = (dir, folder) => (existsSync(join(dir, folder)) ? readdirSync(join(dir, folder)).filter((n) => n.endsWith(".md")) : []);

/** Replaces the text of an input with `text`. */
const retype = (css, text) => app.replaceText(css, text);

/** Leaves the field that has focus by clicking the page heading. */
const leaveField = (heading = ".cc-greeting") => app.click(heading);

function writeFiles(dir, files) {
  for (const [relative, text] of Object.entries(files)) {
    mkdirSync(join(dir, relative, ".."), { recursive: true });
    writeFileSync(join(dir, relative), typeof text === "string" ? text : JSON.stringify(text, null, 2));
  }
}

// ---- the vault of the weekly review: written by hand before it is opened

const reviewDir = scratch.path("Review Vault");
const iso = (daysAgo) => new Date(NOW - daysAgo * DAY).toISOString();
const dailyLog = (date, outcomeMet, tasks, focusMin, improve) => ({
  date,
  primaryOutcome: "",
  outcomeMet,
  top3: [],
  top3Completed: [],
  kpi: { tasks, focusMin, notesProcessed: 1, insights: 0 },
  timeBlocks: [],
  eod: { moved: "", learned: "", improve },
});
const spark = (id, title, created, ageWeeks) =>
  `---\nid: ${id}\ntitle: ${title}\n${created ? `created: '${created}'\n` : ""}age_weeks: ${ageWeeks}\n---\n`;

function writeReviewVault() {
  for (const folder of ["insights", "connections", "ideas", "big-ideas", "reference", "projects", "areas", "mocs", "feed", "sparks", "archive"]) {
    mkdirSync(join(reviewDir, folder), { recursive: true });
  }
  writeFiles(reviewDir, {
    ".velmora/workspace.json": { activeView: "command", activeNoteId: null, activeNoteType: null, sidebarOpen: true },
    ".velmora/settings.json": { theme: "light" },
    ".velmora/weekly-review.json": {
      available: false,
      current: { week: "", kpiActuals: {}, flaggedFeedItems: 0, stalledProjects: [], publishedPieces: 0, audienceSignals: 0 },
      completedAt: iso(28),
      nextWeekOutcome: "Old goal",
    },
    ".velmora/daily-logs/2026-02-28.json": dailyLog("2026-02-28", "hit", 40, 400, "before the week"),
    ".velmora/daily-logs/2026-03-02.json": dailyLog("2026-03-02", "hit", 2, 60, "Start earlier"),
    ".velmora/daily-logs/2026-03-03.json": dailyLog("2026-03-03", "partial", 3, 60, ""),
    ".velmora/daily-logs/2026-03-04.json": "{ not json",
    "feed/f1.md": "---\nid: f1\ncaptureType: question\nage: 0\nflagged: true\ncreated: 2026-03-06T09:00:00.000Z\n---\nWhat would make reviews quick?",
    "feed/f2.md": "---\nid: f2\ncaptureType: idea\nage: 0\nflagged: true\ncreated: 2026-03-06T10:00:00.000Z\n---\nA ritual for Fridays",
    "sparks/s1.md": spark("s1", "Tiny habits", "2026-01-10", 0),
    "sparks/s2.md": spark("s2", "Loud idea", "2026-01-20", 0),
    "sparks/s3.md": spark("s3", "Fresh spark", "2026-03-01", 0),
    "sparks/s4.md": spark("s4", "Undated spark", null, 1),
    "insights/r.md":
      "---\nid: r\ntitle: Old raw note\nstatus: raw\nlinks: []\ncreated: '2026-01-01'\nupdated: '2026-01-01'\ntype: insight\ntags:\n  - '#raw'\n---\n\nSomething half-formed\n",
    "ideas/seed.md":
      "---\nid: seed\ntitle: Old seed\ntype: idea\npipelineStage: idea_seed\nformatTarget: none\nsourceConnections: []\npossibleOutputs: []\ncreated: '2025-12-01'\nstatus: raw\ntags: []\n---\n",
    "projects/a.md":
      "---\nid: a\ntitle: Alpha\nstatus: active\npriority: high\nhealth: green\nnextActions:\n  - Write the intro\ndeadline: '2026-04-30'\nstartDate: '2026-03-02'\nsprint:\n  title: Sprint W1\n  outcome: First chapter drafted\n  progress: 40\n  tasks: []\n  drops: []\n  reviewDone: false\n  startDate: '2026-03-02'\n  endDate: '2026-03-09'\n  status: active\nbuildLog: []\n---\n",
    "projects/p.md":
      "---\nid: p\ntitle: Paused Pine\nstatus: paused\npauseReason: Waiting on feedback\npauseRevisit: '2026-03-05'\nhealth: green\nnextActions: []\ndeadline: ''\nsprint:\n  tasks: []\n  reviewDone: false\nbuildLog: []\n---\n",
    "projects/q.md":
      "---\nid: q\ntitle: Paused Quince\nstatus: paused\npauseRevisit: '2026-03-01'\nhealth: green\nnextActions: []\ndeadline: ''\nsprint:\n  tasks: []\n  reviewDone: false\nbuildLog: []\n---\n",
  });
}

const step = () => app.attribute("[data-testid=weekly-review]", "data-step");
async function waitForStep(name) {
  await app.eventually(async () => expectEqual(await step(), name, "review step"));
}

try {
  // ---------------------------------------------------------------- the command center on a new vault
  await launch("install-a");
  const dayDir = scratch.folder("Day Vault");

  await check("a new vault opens on the command center with its starter plan", async () => {
    await app.createVault(dayDir);
    await app.find("[data-testid=command-center]");
    expectEqual(await app.textOf(".cc-date"), "Saturday, March 7", "date line");
    expectTrue((await app.textOf(".cc-greeting")).startsWith("Good "), "greeting");
    expectEqual(await app.textsOf(".cc-focus-text"), [
      "Add your first item to Capture",
      "Open your sample Project and review the sprint",
      "Read the Quick Reference in Reference view",
    ], "starter focus items");
  });

  await check("locking the outcome, focus items, KPIs and a deep block write today.json and the targets key", async () => {
    await app.clickButton("Edit");
    await retype(".cc-outcome-input", "Ship the rhythm views");
    await app.clickButton("Lock ↓");
    await app.clickButton("Yes, lock");
    await app.eventually(async () => expectTrue((await app.textOf(".cc-label")).includes("LOCKED"), "LOCKED shown"));

    await app.clickButton("Remove Read the Quick Reference in Reference view");
    await app.type("input[placeholder='Focus area 3…']", "Write the review tests");
    await app.clickButton("Add focus area");
    await app.clickButton("Mark achieved", { within: ".cc-focus-item:nth-child(3)" });

    await retype("input[aria-label='Tasks target']", "6");
    await leaveField();
    await app.type("input[aria-label='Tasks actual']", "4");
    await leaveField();

    await app.clickButton("+ Add");
    await app.clickButton("start time");
    await app.clickButton("09");
    await app.clickButton(":00");
    await app.clickButton("end time");
    await app.clickButton("10");
    await app.clickButton(":30");
    await app.type("input[aria-label='Block label']", "Deep work on tests");
    await app.clickButton("Add", { within: ".cc-block-form" });
    await app.click(".cc-block-main");

    await app.waitUntil(() => {
      const day = readJson(dayDir, ".velmora/today.json");
      expectEqual(
        {
          date: day.date,
          primaryOutcome: day.primaryOutcome,
          outcomeLocked: day.outcomeLocked,
          top3: day.top3,
          top3Completed: day.top3Completed,
          kpi: day.kpi,
          timeBlocks: day.timeBlocks,
        },
        {
          date: TODAY,
          primaryOutcome: "Ship the rhythm views",
          outcomeLocked: true,
          top3: ["Add your first item to Capture", "Open your sample Project and review the sprint", "Write the review tests"],
          top3Completed: [false, false, true],
          kpi: { tasks: 4, focusMin: 90, notesProcessed: 0, insights: 0 },
          timeBlocks: [{ time: "09:00–10:30", label: "Deep work on tests", type: "deep", done: true }],
        },
        "today.json",
      );
    });
    expectEqual(
      JSON.parse(await app.execute("return localStorage.getItem('velmora-kpi-targets');")),
      { tasks: "6", focusMin: "240", notesProcessed: "5", insights: "1" },
      "KPI targets",
    );
    // The field takes a new stored value in the frame after the store's (the write may land before that frame).
    await app.eventually(async () =>
      expectEqual(await app.attribute("input[aria-label='Focus min actual']", "value"), "90", "focus minutes shown"),
    );
  });

  await check("learning themes, the incubator and open questions write their .velmora files", async () => {
    await app.type("input[placeholder='Add learning theme…']", "Rust");
    await app.clickButton("Add learning theme");
    await app.type("input[placeholder='Add idea to incubate…']", "A podcast");
    await app.clickButton("Add idea to incubate");
    await app.type("input[placeholder='Add open question…']", "What makes a week good?");
    await app.keys(KEY.ENTER);
    await app.waitUntil(() => {
      expectEqual(readJson(dayDir, ".velmora/themes.json").map((t) => [t.topic, t.since]), [["Rust", TODAY]], "themes.json");
      expectEqual(readJson(dayDir, ".velmora/incubator.json").map((t) => [t.text, t.lastTouched]), [["A podcast", TODAY]], "incubator.json");
      expectEqual(readJson(dayDir, ".velmora/questions.json"), ["What makes a week good?"], "questions.json");
    });
  });

  await check("a map-of-content candidate is confirmed from its nudge", async () => {
    writeFiles(dayDir, { ".velmora/moc-candidates.json": [{ id: "cand-1", theme: "deep work", count: 3, notes: ["c1", "c2", "c3"] }] });
    const nudge = "[data-nudge='moc:cand-1']";
    await app.find(nudge);
    expectEqual(await app.textOf(`${nudge} .cc-nudge-text`), "Thinking clustering around deep work — 3 Connection Notes. MOC ready to confirm.", "nudge");
    await app.clickButton("Confirm MOC", { within: nudge });
    await app.waitUntil(() => {
      const files = mdFiles(dayDir, "mocs");
      expectEqual(files.length, 1, "one map of content");
      const text = readText(dayDir, `mocs/${files[0]}`);
      expectTrue(text.includes("theme: deep work") && text.includes("tag: deep-work") && text.includes("status: active"), `map of content: ${text}`);
      expectEqual(readJson(dayDir, ".velmora/moc-candidates.json"), [], "candidates left");
    });
    await app.eventually(async () => expectEqual(await app.exists(nudge), false, "nudge gone"));
  });

  await check("the end-of-day check-in lands in the feed and the day's record", async () => {
    const feedBefore = new Set(mdFiles(dayDir, "feed"));
    await app.click("[data-testid=eod-check-in] .cc-fold-header");
    await app.clickButton("Hit");
    await app.type("textarea[name=moved]", "Shipped both views");
    await app.type("textarea[name=learned]", "Pin the clock");
    await app.clickButton("Log Check-In");
    await app.eventually(async () => expectEqual(await app.exists("[data-testid=eod-check-in] .cc-eod-body"), false, "panel folded"));
    await app.waitUntil(() => {
      const added = mdFiles(dayDir, "feed").filter((n) => !feedBefore.has(n));
      expectEqual(added.length, 1, "one new capture");
      const text = readText(dayDir, `feed/${added[0]}`);
      expectTrue(text.includes("EOD · HIT · Shipped both views") && text.includes("→ Pin the clock"), `capture: ${text}`);
      const day = readJson(dayDir, ".velmora/today.json");
      expectEqual({ outcomeMet: day.outcomeMet, eod: day.eod }, { outcomeMet: "hit", eod: { moved: "Shipped both views", learned: "Pin the clock", improve: "" } }, "day");
    });
  });

  await check("the command center in both themes", async () => {
    await app.execute("document.querySelector('main.shell-view').scrollTop = 0;");
    await app.screenshot("command-light");
    await app.click("[data-testid=system-health] .cc-fold-header");
    await app.execute("document.querySelector('[data-testid=system-health]').scrollIntoView();");
    await app.screenshot("command-health-light");
    await app.setTheme("dark");
    await app.execute("document.querySelector('main.shell-view').scrollTop = 0;");
    await app.screenshot("command-dark");
    await app.setTheme("light");
  });

  await app.quit();

  // ---------------------------------------------------------------- the weekly review on a prepared vault
  writeReviewVault();
  await launch("install-b");

  await check("three weeks behind: the command center nudges and the review opens with a red banner", async () => {
    await app.openVault(reviewDir);
    await app.waitForView("command");
    const nudge = "[data-nudge='weekly-review']";
    await app.find(nudge);
    expectEqual(await app.textOf(`${nudge} .cc-nudge-text`), "Weekly Review — 28d since last review. Takes 20–30 min.", "review nudge");
    expectEqual(await app.textOf("[data-testid=this-week]"), "This week: Old goal", "this week line");
    await app.clickButton("Start Review", { within: nudge });
    await app.waitForView("weekly-review");
    await waitForStep("Harvest");
    expectEqual(await app.textOf(".wr-kicker"), "Weekly Review — Mar 2, 2026", "header");
    expectEqual(
      await app.textOf("[data-testid=review-banner] span"),
      "⚠ You've missed 3 weeks. Missed daily logs are preserved in .velmora/daily-logs/.",
      "banner",
    );
  });

  await check("the harvest totals this week's logs, skipping the unreadable one", async () => {
    await app.eventually(async () =>
      expectEqual(await app.textOf("[data-testid=harvest-outcomes]"), "Outcome: 1 hit / 1 partial / 0 miss across 2 days logged", "outcomes"),
    );
    expectEqual(await app.textOf("[data-testid=harvest-warning]"), "Only 2 of 7 days had a logged check-in. KPI totals may be incomplete.", "warning");
    expectEqual(await app.textsOf(".wr-friction li"), ["Mar 2, 2026 Start earlier"], "friction log");
    const totals = await app.execute("return [...document.querySelectorAll('.wr-metrics input')].map((i) => i.value);");
    expectEqual(totals, ["5", "120", "2", "0"], "totals");
    await app.screenshot("weekly-review-light");
    await app.setTheme("dark");
    await app.screenshot("weekly-review-dark");
    await app.setTheme("light");
  });

  await check("knowledge review converts one flagged capture and archives the other", async () => {
    await app.clickButton("Next →");
    await waitForStep("Knowledge Review");
    await app.clickButton("→ Insight", { within: "[data-feed=f1]" });
    await app.clickButton("Archive", { within: "[data-feed=f2]" });
    await app.eventually(async () => expectEqual(await app.textOf(".wr-subheading"), "⚑ Flagged Feed — All clear", "flagged heading"));
    await app.waitUntil(() => {
      expectEqual(mdFiles(reviewDir, "feed"), [], "feed emptied");
      const insights = mdFiles(reviewDir, "insights").filter((n) => n !== "r.md");
      expectEqual(insights.length, 1, "one new insight");
      const text = readText(reviewDir, `insights/${insights[0]}`);
      expectTrue(text.includes("title: What would make reviews quick?") && text.includes("status: raw"), `insight: ${text}`);
      expectEqual(mdFiles(reviewDir, "archive").length, 1, "archived capture");
    });
  });

  await check("pruning promotes and deletes sparks, archives a raw note and a seed, and stays on the step", async () => {
    await app.clickButton("Next →");
    await waitForStep("Pruning");
    await app.screenshot("weekly-review-pruning-light");
    await app.clickButton("Promote to Seed", { within: "[data-spark=s1]" });
    await app.answerChoice(true);
    await app.clickButton("Delete", { within: "[data-spark=s2]" });
    await app.eventually(async () => expectEqual(await app.exists("[data-testid=prune-sparks]"), false, "sparks handled"));
    await app.clickButton("Archive", { within: "[data-insight=r]" });
    await app.clickButton("Archive", { within: "[data-idea=seed]" });
    await app.eventually(async () => expectTrue((await app.textOf("[data-step=Pruning]")).includes("Nothing to prune this week."), "pruned"));
    expectEqual(await app.shownView(), "weekly-review", "still in the review");
    expectEqual(await step(), "Pruning", "still on the step");
    await app.waitUntil(() => {
      expectEqual(mdFiles(reviewDir, "sparks").sort(), ["s3.md", "s4.md"], "sparks left");
      expectEqual(existsSync(join(reviewDir, "insights/r.md")) || existsSync(join(reviewDir, "ideas/seed.md")), false, "archived files gone");
      const ideas = mdFiles(reviewDir, "ideas").map((n) => readText(reviewDir, `ideas/${n}`));
      expectTrue(
        ideas.some((t) => t.includes("title: Tiny habits") && t.includes("pipelineStage: idea_seed") && t.includes("Promoted from spark: Tiny habits")),
        "promoted seed",
      );
      expectEqual(mdFiles(reviewDir, "archive").length, 3, "archive records");
    });
  });

  await check("project review reactivates one paused project and snoozes the other", async () => {
    await app.clickButton("Next →");
    await waitForStep("Project Review");
    expectEqual(await app.textOf("[data-project=a] .wr-project-line"), "40% · 1 action · sprint review pending", "project line");
    await app.clickButton("Reactivate", { within: "[data-revisit=p]" });
    await app.clickButton("Snooze 1w", { within: "[data-revisit=q]" });
    await app.waitUntil(() => {
      const p = readText(reviewDir, "projects/p.md");
      expectTrue(p.includes("status: active") && !p.includes("pauseRevisit") && !p.includes("pauseReason"), `reactivated: ${p}`);
      expectTrue(readText(reviewDir, "projects/q.md").includes("pauseRevisit: '2026-03-14'"), "snoozed");
    });
  });

  await check("completing the full review stamps it and ages every spark; the command center follows", async () => {
    await app.clickButton("Next →");
    await waitForStep("Next Week Setup");
    await app.waitForValue(".wr-next-week textarea", "Old goal");
    await retype(".wr-next-week textarea", "Launch the beta");
    await app.clickButton("Complete Review ✓");
    await app.waitForView("command");
    await app.waitUntil(() => {
      const review = readJson(reviewDir, ".velmora/weekly-review.json");
      expectEqual(review.nextWeekOutcome, "Launch the beta", "next week outcome");
      expectTrue(review.completedAt.startsWith(TODAY), `completedAt ${review.completedAt}`);
      // Four whole weeks since the last completion.
      expectTrue(readText(reviewDir, "sparks/s3.md").includes("age_weeks: 4"), "s3 aged");
      expectTrue(readText(reviewDir, "sparks/s4.md").includes("age_weeks: 5"), "s4 aged");
    });
    await app.eventually(async () => expectEqual(await app.textOf("[data-testid=this-week]"), "This week: Launch the beta", "this week"));
    expectEqual(await app.exists("[data-nudge='weekly-review']"), false, "nudge gone");
  });

  await check("an abbreviated run from three weeks behind completes with the next week's outcome", async () => {
    const review = readJson(reviewDir, ".velmora/weekly-review.json");
    writeFiles(reviewDir, { ".velmora/weekly-review.json": { ...review, completedAt: iso(28) } });
    // The change poll tells files apart by their time to the second, and the program wrote this file moments ago:
    // a write within the same second would go unseen.
    const later = (Date.now() + 2000) / 1000;
    utimesSync(join(reviewDir, ".velmora/weekly-review.json"), later, later);
    await app.find("[data-nudge='weekly-review']");
    await app.clickButton("Start Review", { within: "[data-nudge='weekly-review']" });
    await waitForStep("Harvest");
    await app.clickButton("Run abbreviated");
    expectEqual(await app.textOf("[data-testid=review-progress]"), "Step 1 of 2 — abbreviated mode", "progress");
    await app.clickButton("Next →");
    await waitForStep("Next Week Setup");
    await app.waitForValue(".wr-next-week textarea", "Launch the beta");
    await app.type(".wr-next-week textarea", " and ship");
    await app.waitForValue(".wr-next-week textarea", "Launch the beta and ship");
    await app.click(".wr-title");
    await app.keys(KEY.ENTER);
    await app.waitForView("command");
    await app.waitUntil(() => {
      const done = readJson(reviewDir, ".velmora/weekly-review.json");
      expectEqual(done.nextWeekOutcome, "Launch the beta and ship", "outcome");
      expectTrue(readText(reviewDir, "sparks/s3.md").includes("age_weeks: 8"), "s3 aged again");
    });
  });
} catch (error) {
  run.fail("session", error);
} finally {
  await run.finish(app ? [app] : []);
}
