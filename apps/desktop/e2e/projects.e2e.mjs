// End-to-end checks of projects and areas on the real program, each flow checking the files it writes: the start
// wizard creates a project that runs on its dashboard (priority, deadline, pause and resume, purpose and proof, next
// actions, sprint tasks counted in today's plan) and remembers its tab across a restart; the project links
// knowledge, files and folders (opened with the system), keeps its logs, and announces build logs and drops on the
// content calendar; a sprint review rolls the sprint; the closure archives the project out of its area; an area
// keeps its purpose, lists and resources, is reviewed and archived. Screenshots in both themes.
//
//   node projects.e2e.mjs --binary <velmora> --driver <WebKitWebDriver> [--screenshots <folder>]
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { KEY, Program, TestRun, expectEqual, expectTrue, installOpenRecorder, programOptions } from "./harness.mjs";

const { binary, driverPath, shots } = programOptions("projects.e2e.mjs");
const run = new TestRun({ timeoutMs: 290000 });
const scratch = run.scratch("velmora-projects-e2e-");
const install = scratch.installation();
const opened = installOpenRecorder(install, ["inode/directory", "text/plain", "x-scheme-handler/https"]);
const vaultDir = scratch.folder("vault");
const attachedFile = scratch.path("plan.txt");
writeFileSync(attachedFile, "the plan");
const attachedFolder = scratch.folder("drafts");

// A Monday morning; the interface's day (UTC) and the local day of this session agree at 09:00 UTC in most zones.
const CLOCK = "2026-03-02T09:00:00Z";
const pinned = new Date(CLOCK);
const two = (n) => String(n).padStart(2, "0");
const LOCAL_TODAY = `${pinned.getFullYear()}-${two(pinned.getMonth() + 1)}-${two(pinned.getDate())}`;
const UTC_TODAY = CLOCK.slice(0, 10);

let app;
const launch = async () => {
  app = await Program.launch({ binary, driverPath, env: install.env, shots, clock: CLOCK });
};
run.onCleanup((hung) => app?.quit(hung));
const check = (name, fn) => run.check(name, fn);

const file = (relative) => readFileSync(join(vaultDir, relative), "utf8");
const files = (folder) => readdirSync(join(vaultDir, folder)).filter((n) => n.endsWith(".md"));
/** Waits until the file exists and `test(text)` holds; answers the text. */
const fileWhere = (relative, test, what) =>
  app.waitUntil(() => {
    let text;
    try {
      text = file(relative);
    } catch {
      throw new Error(`${relative} not written yet`);
    }
    if (!test(text)) throw new Error(`${what}: ${relative} reads ${JSON.stringify(text)}`);
    return text;
  });
const holding = (...parts) => (text) => parts.every((p) => text.includes(p));
const todayTasks = () => JSON.parse(file(".velmora/today.json")).kpi.tasks;

const PROOF = "A portfolio site live at my domain with five case studies";
let projectId = "";
const projectFile = () => `projects/${projectId}.md`;
const inProject = { within: "[data-testid=project-dashboard]" };

/** Leaves the field being edited by clicking the page heading. */
const leaveField = () => app.click(".pj-title");

try {
  await launch();
  await app.createVault(vaultDir);

  await check("the start wizard creates a project file and opens its dashboard", async () => {
    await app.clickButton("New project…", { within: "nav" });
    await app.waitForView("new-project");
    await app.clickButton("✓ Yes — this moves something important forward");
    await app.screenshot("project-wizard-light");
    await app.clickButton("Next →");
    await app.type("textarea[aria-label='Proof of completion']", PROOF);
    await app.clickButton("Next →");
    await app.setValue(".wz-body input[data-date-field]", "2026-04-06");
    expectEqual(await app.textOf("[data-testid=weeks-line]"), "That’s 5 weeks from today.", "week count");
    await app.clickButton("Next →");
    await app.clickButton("+ No area / Uncategorized");
    await app.clickButton("Create Project");
    await app.waitForView("project");
    const created = files("projects").filter((n) => n !== "seed-project-001.md");
    expectEqual(created.length, 1, "new project files");
    projectId = created[0].slice(0, -3);
    await fileWhere(projectFile(), holding(`id: ${projectId}`, "status: active", `proof: ${PROOF}`, `startDate: '${UTC_TODAY}'`, "deadline: '2026-04-06'", "area: Uncategorized", "title: A portfolio site"), "new project");
  });

  await check("the dashboard saves priority, extension, pause and resume, purpose and proof", async () => {
    await app.setValue(".pj-select", "high");
    await fileWhere(projectFile(), holding("priority: high"), "priority");
    await app.clickButton("Extend", inProject);
    expectEqual(await app.attribute("input[aria-label='New deadline']", "max"), "2026-04-27", "cap");
    await app.setValue("input[aria-label='New deadline']", "2026-04-13");
    await fileWhere(projectFile(), holding("deadline: '2026-04-13'"), "extended deadline");
    await app.clickButton("Close extension", inProject);
    await app.clickButton("On Hold", inProject);
    await fileWhere(projectFile(), holding("status: paused", `pausedAt: '${LOCAL_TODAY}'`), "paused");
    await app.find("[data-testid=paused-banner]");
    await app.screenshot("project-paused-light");
    await app.clickButton("Active", inProject);
    const resumed = await fileWhere(projectFile(), holding("status: active", "totalPausedDays: 0"), "resumed");
    expectTrue(!resumed.includes("pausedAt"), "pausedAt removed on resume");
    expectTrue(resumed.includes("deadline: '2026-04-13'"), "a same-day resume keeps the deadline");
    await app.type("textarea[aria-label='Purpose']", "Show the work to clients");
    await leaveField();
    await app.type("textarea[aria-label='Proof / Output']", " now");
    await leaveField();
    await fileWhere(projectFile(), holding("purpose: Show the work to clients", `proof: ${PROOF} now`), "purpose and proof");
    await app.screenshot("project-direction-light");
  });

  await check("next actions and sprint tasks are saved; a tick counts in today's tasks", async () => {
    const before = todayTasks();
    await app.clickButton("Execution", inProject);
    await app.type("input[aria-label='Next action']", `Write the first case study${KEY.ENTER}`);
    await app.type("input[aria-label='Next action']", `Send it for review${KEY.ENTER}`);
    await app.type("input[aria-label='Sprint task']", `Draft the home page${KEY.ENTER}`);
    await app.type("input[aria-label='Sprint task']", `Pick a theme${KEY.ENTER}`);
    await fileWhere(projectFile(), holding("- Write the first case study", "- Send it for review", "text: Draft the home page", "text: Pick a theme"), "actions and tasks");
    await app.click("input[aria-label='Done: Draft the home page']");
    await fileWhere(projectFile(), holding("progress: 50", "done: true"), "ticked task");
    await app.waitUntil(() => expectEqual(todayTasks(), before + 1, "today's tasks"));
    await app.screenshot("project-execution-light");
  });

  await check("knowledge links: an insight becomes used, a web link, a file and a folder open with the system", async () => {
    await app.clickButton("Support & Review", inProject);
    await app.clickButton("+ Internal note");
    await app.type("[placeholder='Search notes by title…']", "consistent");
    await app.clickButton("Small consistent inputs compound into large outputs", { within: "[data-testid=knowledge]" });
    await app.clickButton("+ External link");
    await app.type("[placeholder='URL or reference string']", "https://example.com/style-guide");
    await app.clickButton("Add", inProject);
    await app.answerPath(attachedFile);
    await app.clickButton("Attach file");
    await app.answerPath(attachedFolder);
    await app.clickButton("Attach folder");
    const text = await fileWhere(
      projectFile(),
      holding("type: internal", "type: external", "url: https://example.com/style-guide", "label: plan.txt", `path: ${attachedFile}`, "pathType: file", "label: drafts", `path: ${attachedFolder}`, "pathType: folder"),
      "knowledge links",
    );
    expectTrue(text.includes("noteId: "), "internal link by id");
    const insight = files("insights").map((n) => file(`insights/${n}`)).find((t) => t.includes("title: Small consistent inputs"));
    expectTrue(insight.includes("status: used"), `linked insight is used: ${insight}`);
    await app.clickButton("Open plan.txt");
    await app.clickButton("Open drafts");
    await app.click("[data-testid=knowledge] a[aria-label='Open link']");
    const lines = await app.waitUntil(() => {
      const l = opened();
      if (l.length < 3) throw new Error(`opened so far: ${JSON.stringify(l)}`);
      return l;
    });
    expectEqual(
      lines.map((l) => (l.startsWith("file:") ? fileURLToPath(l) : l)).sort(),
      [attachedFolder, attachedFile, "https://example.com/style-guide"].sort(),
      "handed to the system",
    );
    expectEqual(await app.attribute("button[aria-label='Open plan.txt']", "title"), attachedFile, "full path as tooltip");
  });

  await check("today's research and ideas texts are saved under the local date", async () => {
    await app.type("[data-testid=researchLog] .ProseMirror", "Clients read case studies first");
    await leaveField();
    await app.type("[data-testid=ideasLog] .ProseMirror", "A one-page layout");
    await leaveField();
    await fileWhere(projectFile(), holding(`date: '${LOCAL_TODAY}'`, "body: Clients read case studies first", "body: A one-page layout"), "logs");
    await app.screenshot("project-support-light");
  });

  await check("a build-log entry and a drop go onto the calendar, whose entries follow their ready mark", async () => {
    await app.clickButton("Outputs", inProject);
    await app.clickButton("+ Add entry");
    await app.type("[placeholder='Entry title…']", "Why a portfolio");
    await app.clickButton("Save", inProject);
    await fileWhere(projectFile(), holding("title: Why a portfolio", "structure: storyline", "ready: false"), "build-log entry");
    await app.click("[data-testid=build-log-entry] .pj-output-main");
    await app.clickButton("→ Add to Calendar");
    await app.type("[placeholder='Channel (e.g. Newsletter)']", "Newsletter");
    await app.clickButton("Add", inProject);
    const calendarFile = (hook) =>
      app.waitUntil(() => {
        const name = files(".velmora/content/calendar").find((n) => file(`.velmora/content/calendar/${n}`).includes(hook));
        if (!name) throw new Error(`no calendar entry for ${hook}`);
        return `.velmora/content/calendar/${name}`;
      });
    const entryFile = await calendarFile("Why a portfolio");
    await fileWhere(entryFile, holding("status: idea", "channel: Newsletter", "format: Build Log", "entryType: build-log", `linkedProjectId: ${projectId}`, "stream: project"), "calendar entry");
    await app.clickButton("draft", { within: "[data-testid=build-log-entry]" });
    await fileWhere(entryFile, holding("status: ready"), "calendar entry follows ready");
    await fileWhere(projectFile(), holding("ready: true"), "entry ready");

    await app.clickButton("+ Add drop");
    await app.type("[placeholder='Drop title…']", "Case study template");
    await app.type("[data-testid=drop-form] [placeholder='URL (optional)']", "https://example.com/template");
    await app.clickButton("Save", { within: "[data-testid=drop-form]" });
    await fileWhere(projectFile(), holding("title: Case study template", "template: use-this-when", "version: '1.0'", "url: https://example.com/template"), "drop");
    await app.click("[data-testid=drop] .pj-output-main");
    await app.clickButton("→ Add to Calendar");
    await app.clickButton("Add", inProject);
    const dropFile = await calendarFile("Case study template");
    await fileWhere(dropFile, holding("status: idea", "format: Drop", "entryType: drop"), "drop on the calendar");
    await app.clickButton("draft", { within: "[data-testid=drop]" });
    await fileWhere(dropFile, holding("status: ready"), "drop calendar entry follows ready");
    await app.screenshot("project-outputs-light");
  });

  await check("a restart reopens the project on the tab chosen last", async () => {
    await app.quit();
    await launch();
    await app.find("[data-testid=app-shell]");
    await app.clickButton("A portfolio site live at my domain with five case studies", { within: "nav" });
    await app.waitForView("project");
    await app.waitUntil(async () => expectEqual(await app.textOf("[role=tab][aria-selected=true]"), "Outputs", "remembered tab"));
  });

  await check("a sprint review completes the sprint and opens the next", async () => {
    await app.clickButton("Sprint Review", inProject);
    await app.find("[data-testid=sprint-review]");
    await app.clickButton("Outcome hit");
    await app.screenshot("sprint-review-light");
    await app.clickButton("Next →");
    await app.clickButton("○ Pick a theme");
    await app.clickButton("Next →");
    await app.type("[data-testid=sprint-review] textarea", "Too many meetings");
    await app.clickButton("Next →");
    await app.type("[data-testid=sprint-review] textarea", "Start with the content");
    await app.clickButton("Next →");
    await app.type("[data-testid=sprint-review] input", "Publish two case studies");
    await app.clickButton("Complete Review");
    await fileWhere(
      projectFile(),
      holding("completedSprints:", "outcomeRating: hit", "blocked: Too many meetings", "changes: Start with the content", "title: Sprint W2", "outcome: Publish two case studies", "reviewDone: true"),
      "reviewed sprint",
    );
    expectEqual(await app.exists("[data-testid=sprint-review]"), false, "review closed");
  });

  await check("closing a project listed in an area: captures, archive, and the area no longer lists it", async () => {
    writeFileSync(
      join(vaultDir, "areas/fixture-area.md"),
      `---\nid: fixture-area\nname: Fixture Area\nstatus: green\nactiveProjects:\n  - ${projectId}\n  - other-project\nlastReviewed: '${UTC_TODAY}'\nstandards: []\n---\n`,
    );
    await app.clickButton("Areas", { within: "nav" });
    await app.clickButton("Fixture Area", { within: "nav", ms: 15000 });
    await app.waitForView("area");
    await app.waitUntil(async () => expectTrue((await app.textOf("[data-testid=area-projects]")).includes("A portfolio site"), "listed in the area"));
    await app.click("[data-testid=area-projects] .ar-project");
    await app.waitForView("project");
    await app.clickButton("Direction", inProject);
    await app.clickButton("Close project", inProject);
    await app.find("[data-testid=project-closure]");
    await app.clickButton("Yes — complete");
    await app.type("[data-testid=project-closure] textarea", "Live with two case studies");
    await app.screenshot("project-closure-light");
    await app.clickButton("Next →");
    await app.type("[data-testid=project-closure] textarea", "Started from the proof and cut scope twice");
    await app.clickButton("Next →");
    await app.type("[data-testid=project-closure] input", "Launch checklist");
    await app.clickButton("Next →");
    await app.type("[data-testid=project-closure] textarea", `Proof first${KEY.ENTER}Ship weekly`);
    await app.clickButton("Create 2 Feed items");
    await app.clickButton("Next →");
    await app.clickButton("Close project", { within: "[data-testid=project-closure]" });
    await app.waitForView("command");
    const archiveName = `${UTC_TODAY}-project-${projectId}.md`;
    await fileWhere(
      `archive/${archiveName}`,
      holding("status: completed", "closureNotes: Live with two case studies", `closedAt: '${UTC_TODAY}'`, "title: Started from the proof and cut scope twice", "title: Launch checklist", "template: other", "archiveType: project"),
      "archived project",
    );
    await app.waitUntil(() => expectEqual(files("projects").includes(`${projectId}.md`), false, "project file removed"));
    await fileWhere("areas/fixture-area.md", (t) => !t.includes(projectId) && t.includes("other-project"), "area no longer lists the project");
    const captures = files("feed").map((n) => file(`feed/${n}`));
    for (const line of ["✦ Proof first", "✦ Ship weekly"]) {
      expectTrue(captures.some((t) => t.includes(line) && t.includes("From project: A portfolio site")), `capture ${line}`);
    }
  });

  let areaId = "";
  await check("an area keeps purpose, standards, observations, resources and questions, is reviewed and archived", async () => {
    await app.clickButton("New area…", { within: "nav" });
    await app.type(".sidebar-new-area", `Writing${KEY.ENTER}`);
    await app.waitForView("area");
    const created = files("areas").filter((n) => !["seed-area-001.md", "fixture-area.md"].includes(n));
    expectEqual(created.length, 1, "new area files");
    areaId = created[0].slice(0, -3);
    const areaFile = `areas/${areaId}.md`;
    const inArea = { within: "[data-testid=area-dashboard]" };
    await app.clickButton("Click to add purpose…", inArea);
    await app.type("textarea[aria-label=Purpose]", `Keep a steady writing practice${KEY.ENTER}`);
    await app.type("[placeholder='Add standard…']", `Write three times a week${KEY.ENTER}`);
    await app.type("[placeholder='Add observation…']", `Mornings work best${KEY.ENTER}`);
    await app.type("[placeholder='Add a question or thing to explore…']", `Long or short posts?${KEY.ENTER}`);
    const search = "[aria-label='Search notes or paste URL']";
    await app.type(search, `[Docs](https://example.com/docs)${KEY.ENTER}`);
    await app.type(search, "https://example.com/plan");
    await app.type("[placeholder='Label (optional — leave blank to show URL)']", `Plan${KEY.ENTER}`);
    await app.type(search, `budget sheet${KEY.ENTER}`);
    await app.type(search, "consistent");
    await app.click(".ar-suggestion");
    await fileWhere(
      areaFile,
      holding(
        "Keep a steady writing practice",
        "- Write three times a week",
        "- Mornings work best",
        "- Long or short posts?",
        "label: Docs",
        "url: https://example.com/docs",
        "label: Plan",
        "url: https://example.com/plan",
        "label: budget sheet",
        "internalType: insight",
      ),
      "area fields",
    );
    await app.clickButton("Monthly Review", inArea);
    await app.clickButton("amber", inArea);
    await app.clickButton("Complete Review", inArea);
    await fileWhere(areaFile, holding("status: amber", `lastReviewed: '${UTC_TODAY}'`), "reviewed area");
    expectEqual(await app.textOf("[data-testid=health-status]"), "Marked for attention at last review — some standards need work.", "status line");
    await app.execute("document.querySelector('[data-testid=area-dashboard]').scrollTop = 0;");
    await app.screenshot("area-light");
    await app.setTheme("dark");
    await app.screenshot("area-dark");
    await app.clickButton("Archive", inArea);
    await app.waitForView("command");
    await fileWhere(`archive/${UTC_TODAY}-area-${areaId}.md`, holding("name: Writing", "archiveType: area"), "archived area");
    // The area's own file goes once its archive file is written.
    await app.waitUntil(() => expectEqual(files("areas").includes(`${areaId}.md`), false, "area file removed"));
  });

  await check("the project screens in the dark theme", async () => {
    await app.setTheme("dark");
    await app.clickButton("Get started with Velmora", { within: "nav" });
    await app.waitForView("project");
    for (const [tab, name] of [["Direction", "direction"], ["Execution", "execution"], ["Support & Review", "support"], ["Outputs", "outputs"]]) {
      await app.clickButton(tab, inProject);
      await app.screenshot(`project-${name}-dark`);
    }
    await app.clickButton("Sprint Review", inProject);
    await app.find("[data-testid=sprint-review]");
    await app.screenshot("sprint-review-dark");
    await app.keys(KEY.ESCAPE);
    await app.eventually(async () => expectEqual(await app.exists("[data-testid=sprint-review]"), false, "review closed"));
    await app.clickButton("Direction", inProject);
    await app.clickButton("Close project", inProject);
    await app.find("[data-testid=project-closure]");
    await app.screenshot("project-closure-dark");
    await app.keys(KEY.ESCAPE);
    await app.eventually(async () => expectEqual(await app.exists("[data-testid=project-closure]"), false, "closure closed"));
    await app.clickButton("New project…", { within: "nav" });
    await app.waitForView("new-project");
    await app.screenshot("project-wizard-dark");
    await app.clickButton("Cancel");
    await app.waitForView("command");
    expectEqual(files("projects"), ["seed-project-001.md"], "nothing created by the screenshots");
  });
} catch (error) {
  run.fail("session", error);
} finally {
  await run.finish(app ? [app] : []);
}
