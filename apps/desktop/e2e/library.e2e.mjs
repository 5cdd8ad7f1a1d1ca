// End-to-end checks of the knowledge graph, the reference library and the archive on the real program, over a
// fixture vault written to disk: what each view shows, what a click opens, and every file the views write.
// Screenshots of the three views in both themes go to --screenshots when given.
//
//   node library.e2e.mjs --binary <velmora> --driver <WebKitWebDriver> [--screenshots <folder>]
import { existsSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { KEY, TestRun, expectEqual, expectTrue, installOpenRecorder, launchFor, programOptions, sleep } from "./harness.mjs";

const { binary, driverPath, shots } = programOptions("library.e2e.mjs");
const run = new TestRun({ timeoutMs: 240000 });
const scratch = run.scratch("velmora-library-e2e-");
const install = scratch.installation();
const openedAddresses = installOpenRecorder(install, ["x-scheme-handler/https"]);
const vaultDir = scratch.folder("Library Vault");
const check = (name, fn) => run.check(name, fn);

// The interface's clock is pinned, so "today" is this date in every file the views write.
const TODAY = "2026-03-02";
const ARCHIVED_ON = "2026-02-10";

const file = (relative) => join(vaultDir, relative);
const read = (relative) => readFileSync(file(relative), "utf8");
const put = (relative, text) => writeFileSync(file(relative), text);
const namesIn = (folder) => readdirSync(file(folder)).filter((n) => n.endsWith(".md")).sort();

/** The value of a top-level front matter key as written (quotes included), or undefined. */
function frontValue(relative, key) {
  const match = read(relative).match(new RegExp(`^${key}: ?(.*)$`, "m"));
  return match ? match[1] : undefined;
}

/** A top-level front matter list of plain texts. */
function frontList(relative, key) {
  const text = read(relative);
  const inline = frontValue(relative, key);
  if (inline !== "" && inline !== undefined) return inline === "[]" ? [] : [inline];
  const block = text.match(new RegExp(`^${key}:\\n((?:  - .*\\n)+)`, "m"));
  return block ? block[1].trimEnd().split("\n").map((l) => l.slice(4).replace(/^'(.*)'$/, "$1")) : [];
}

function note(front, body = "") {
  return `---\n${front.trim()}\n---\n\n${body}\n`;
}

function writeFixture() {
  put("insights/i-a.md", note(`id: i-a\ntitle: Alpha insight\nstatus: raw\nlinks:\n  - id: i-b\n    reason: builds on\n    direction: lateral\ncreated: '2026-02-01'\nupdated: '2026-02-01'\ntype: insight\ntags:\n  - '#raw'`, "Alpha text"));
  put("insights/i-b.md", note(`id: i-b\ntitle: Beta insight\nstatus: linked\nlinks:\n  - id: i-c\n    reason: r\n    direction: lateral\n  - id: i-a\n    reason: r\n    direction: upstream\ncreated: '2026-02-01'\nupdated: '2026-02-01'\ntype: insight\ntags: []`, "Beta text"));
  put("insights/i-c.md", note(`id: i-c\ntitle: Gamma insight\nstatus: used\nlinks: []\ncreated: '2026-02-01'\nupdated: '2026-02-01'\ntype: insight\ntags: []`, "Gamma text"));
  put("connections/c-a.md", note(`id: c-a\ntitle: Connection A\nsources:\n  - i-a\n  - i-b\nbridge: both\ncreated: '2026-02-01'\nupdated: '2026-02-01'\ntype: connection\ntags: []`, "Body"));
  put("ideas/d-a.md", note(`id: d-a\ntitle: Idea A\ntype: idea\npipelineStage: none\nformatTarget: none\nsourceConnections:\n  - c-a\npossibleOutputs: []\ncreated: '2026-02-01'\nstatus: idea\ntags: []`));
  put("big-ideas/b-a.md", note(`id: b-a\ntitle: Big idea A\ntype: bigIdea\naudience: ''\nsourceConnections:\n  - c-a\npossibleOutputs: []\ncreated: '2026-02-01'\nstatus: active`));
  put("mocs/m-a.md", note(`id: m-a\ntheme: Map A\ntag: map-a\ncontributingNotes:\n  - c-a\n  - c-gone\nconfirmedAt: '2026-02-01'\nstatus: archived`, "Purpose"));
  put("projects/p-a.md", note(`id: p-a\ntitle: Project A\nstatus: paused\npurpose: ''\nproof: Proof\npriority: medium\nnextActions: []\ndeadline: ''\nhealth: green\narea: ''\nknowledge: []\nresearchLog: []\nideasLog: []\nbuildLog: []`));
  put("reference/r-a.md", note(`id: r-a\ntitle: Alpha ref\ncategory: framework\nurl: https://www.example.com/alpha\ntags:\n  - '#alpha'\ncreated: '2026-02-01'\nupdated: '2026-02-01'`, "Alpha <b>bold</b> notes"));
  put("reference/r-b.md", note(`id: r-b\ntitle: Odd ref\ncategory: weird\nurl: javascript:alert(1)\ntags: []\ncreated: '2026-02-01'\nupdated: '2026-02-01'`, "Odd notes"));

  // One archived item of each type the program makes, and one of a type it does not.
  const archived = [
    ["area", "ar-1", `name: Archived area\nstatus: green\nactiveProjects: []\nlastReviewed: '2026-01-01'\nstandards: []\npurpose: Area purpose`],
    ["bigIdea", "ab-1", `title: Archived big idea\ntype: bigIdea\naudience: ''\nsourceConnections: []\npossibleOutputs: []\ncreated: '2026-01-01'\nstatus: active\nthesis: T\nwhyItMatters: W`],
    ["connection", "ac-1", `title: Archived connection\nsources: []\nbridge: ''\ncreated: '2026-01-01'\nupdated: '2026-01-01'\ntype: connection\ntags: []\nbody: Body`],
    ["feed", "af-1", `text: An archived capture\nreaction: ''\nflagged: true\ncreated: '2026-03-01T10:00:00.000Z'\ncaptureType: idea`],
    ["idea", "ad-1", `title: Archived idea\ntype: idea\npipelineStage: none\nformatTarget: none\nsourceConnections: []\npossibleOutputs: []\ncreated: '2026-01-01'\nstatus: idea\ntags: []\nbody: B\ncontext: C`],
    ["insight", "ai-1", `title: Archived insight\nstatus: linked\nlinks: []\ncreated: '2026-01-01'\nupdated: '2026-01-01'\ntype: insight\ntags: []\npreview: P\npossibleUse: U`],
    ["project", "ap-1", `title: Archived project\nstatus: completed\npurpose: ''\nproof: P\npriority: low\nnextActions: []\ndeadline: ''\nhealth: green\narea: ''\nknowledge: []\nresearchLog: []\nideasLog: []\nbuildLog: []\nresearchNotes: ''\nideasInputs: ''`],
    ["reference", "ae-1", `title: Archived reference\ncategory: tool\nurl: ''\ntags: []\ncreated: '2026-01-01'\nupdated: '2026-01-01'\ncontent: C`],
    ["spark", "as-1", `title: Archived spark`],
  ];
  for (const [type, id, fields] of archived) {
    put(`archive/${ARCHIVED_ON}-${type}-${id}.md`, `---\nid: ${id}\n${fields}\narchivedAt: '${ARCHIVED_ON}'\narchiveType: ${type}\n---\n\n`);
  }
  return archived;
}

let app;
const isDone = () => app.attribute("svg.graph-canvas", "data-layout");

async function openSection(label) {
  const open = await app.execute(
    "const b = [...document.querySelectorAll('nav .sidebar-section-header')].find((h) => h.textContent.trim() === arguments[0]); return b ? b.getAttribute('aria-expanded') : null;",
    [label],
  );
  if (open !== "true") await app.clickButton(label, { within: "nav" });
}

async function screenshots(name) {
  await app.setTheme("light");
  await app.screenshot(`${name}-light`);
  await app.setTheme("dark");
  await app.screenshot(`${name}-dark`);
  await app.setTheme("light");
}

try {
  app = await launchFor(run, { binary, driverPath, env: install.env, shots, clock: `${TODAY}T09:00:00Z` });
  let archivedFixture = [];

  await check("a fixture vault written to disk opens", async () => {
    await app.find(".picker-screen");
    expectEqual(await app.invoke("init_vault", { path: vaultDir }), { value: null }, "init_vault");
    archivedFixture = writeFixture();
    await app.openVault(vaultDir);
    for (const section of ["Views", "Assets", "Archive"]) await openSection(section);
  });

  await check("the graph lays out every node of the vault and opens insights, connections and projects", async () => {
    const before = Object.fromEntries(["insights/i-a.md", "connections/c-a.md", "projects/p-a.md"].map((p) => [p, read(p)]));
    await app.goTo("Graph View", "graph");
    await app.waitUntil(async () => expectEqual(await isDone(), "done", "layout"), 60000);
    expectEqual(await app.textOf("[data-testid=graph-counts]"), "7 nodes · 6 edges", "counts");
    // Lists are read in file-name order, so nodes (and ties) stand in one order.
    const nodes = await app.execute(`return [...document.querySelectorAll('.graph-node')].map((g) => {
      const c = g.querySelector('circle');
      return [g.getAttribute('data-node-id'), g.getAttribute('data-node-type'), c.getAttribute('cx'), c.getAttribute('cy')];
    });`);
    expectEqual(
      nodes.map(([id, type]) => [id, type]),
      [["i-a", "insight"], ["i-b", "insight"], ["i-c", "insight"], ["c-a", "connection"], ["d-a", "idea"], ["m-a", "moc"], ["p-a", "project"]],
      "nodes in list order",
    );
    const box = await app.execute("const r = document.querySelector('svg.graph-canvas').getBoundingClientRect(); return [r.width, r.height];");
    for (const [id, , cx, cy] of nodes) {
      const [x, y] = [Number(cx), Number(cy)];
      expectTrue(cx !== null && cy !== null && Number.isFinite(x) && Number.isFinite(y), `node ${id} at ${cx}, ${cy}`);
      expectTrue(x >= 20 && x <= box[0] - 20 && y >= 20 && y <= box[1] - 20, `node ${id} at ${x}, ${y} inside ${box}`);
    }
    await screenshots("graph");

    for (const [id, view, title] of [["i-a", "editor", "Alpha insight"], ["c-a", "connection-editor", "Connection A"], ["p-a", "project", "Project A"]]) {
      await app.click(`[data-node-id="${id}"] circle`);
      await app.waitForView(view);
      await app.waitUntil(async () => expectEqual(await app.textOf("[data-testid=breadcrumb]"), title, "breadcrumb"));
      await app.goTo("Graph View", "graph");
      await app.waitUntil(async () => expectEqual(await isDone(), "done", "layout"), 60000);
    }
    await app.click('[data-node-id="d-a"] circle');
    await sleep(500);
    expectEqual(await app.shownView(), "graph", "an idea opens nothing");
    for (const [path, text] of Object.entries(before)) expectEqual(read(path), text, `${path} untouched`);
  });

  let added = "";
  const addedFile = () => `reference/${added}`;
  await check("reference: an added item is written at once, then every edit as it is made", async () => {
    await app.goTo("Reference", "reference");
    await app.find("[data-testid=reference-view]");
    expectEqual(await app.textsOf(".reference-row-title"), ["Alpha ref", "Odd ref"], "rows");
    await app.clickButton("+ Add");
    await app.waitUntil(async () => {
      const fresh = namesIn("reference").filter((n) => n !== "r-a.md" && n !== "r-b.md");
      expectEqual(fresh.length, 1, "new files");
      added = fresh[0];
    });
    expectEqual([frontValue(addedFile(), "title"), frontValue(addedFile(), "category"), frontValue(addedFile(), "created"), frontValue(addedFile(), "updated")], ["''", "other", `'${TODAY}'`, `'${TODAY}'`], "new item");

    await app.type(".reference-title", "Pattern library");
    await sleep(900);
    await app.waitUntil(async () => expectEqual(frontValue(addedFile(), "title"), "Pattern library", "title after a pause"));

    await app.type(".reference-url", "https://www.example.com/patterns");
    await app.click(".reference-title");
    await app.waitUntil(async () => expectEqual(frontValue(addedFile(), "url"), "https://www.example.com/patterns", "URL on leaving the field"));
    expectEqual(await app.textOf("a.reference-host-link"), "↗ example.com", "host link");

    for (const tag of ["design", "#design", "ux"]) {
      await app.type(".reference-tag-input", tag);
      await app.keys(KEY.ENTER);
      await app.waitUntil(async () => expectEqual(await app.execute("return document.querySelector('.reference-tag-input').value;"), "", "tag input emptied"));
    }
    await app.waitUntil(async () => expectEqual(frontList(addedFile(), "tags"), ["#design", "#ux"], "tags"));

    await app.clickButton("Checklist", { within: ".reference-categories" });
    await app.waitUntil(async () => expectEqual(frontValue(addedFile(), "category"), "checklist", "category"));
    expectEqual(frontValue(addedFile(), "title"), "Pattern library", "title kept");

    // Text typed and not yet saved goes onto its own item when another is picked.
    await app.type(".reference-title", " v2");
    await app.click('[data-reference-id="r-a"]');
    await app.waitUntil(async () => expectEqual(frontValue(addedFile(), "title"), "Pattern library v2", "saved on switching"));
    expectEqual(await app.execute("return document.querySelector('.reference-title').value;"), "Alpha ref", "switched");
    await screenshots("reference");
  });

  await check("reference links open with the system only for http, https and mailto", async () => {
    await app.click("a.reference-open");
    await app.waitUntil(async () => expectTrue(openedAddresses().includes("https://www.example.com/alpha"), `opened: ${openedAddresses()}`));
    expectEqual(await app.execute("return location.href;"), "velmora://localhost/index.html", "the window stays");
    await app.click('[data-reference-id="r-b"]');
    await app.waitUntil(async () => expectEqual(await app.execute("return document.querySelector('.reference-title').value;"), "Odd ref", "selected"));
    expectEqual(await app.execute("return document.querySelectorAll('.reference-editor a').length;"), 0, "no link for javascript:");
    expectEqual(await app.textOf(".reference-category--active"), "Other", "an unknown category shows as Other");
  });

  await check("reference: archiving writes the archive file and moves the selection on", async () => {
    await app.click('[data-reference-id="r-a"]');
    await app.clickButton("Archive", { within: ".reference-editor" });
    await app.waitUntil(async () => {
      expectEqual(existsSync(file("reference/r-a.md")), false, "reference file gone");
      expectEqual(existsSync(file(`archive/${TODAY}-reference-r-a.md`)), true, "archive file");
    });
    expectEqual(frontValue(`archive/${TODAY}-reference-r-a.md`, "title"), "Alpha ref", "archived item");
    // The first other item in store order: the added one, which went to the front.
    expectEqual(await app.execute("return document.querySelector('.reference-title').value;"), "Pattern library v2", "next selection");
    expectEqual(await app.textsOf(".reference-row-title"), ["Pattern library v2", "Odd ref"], "rows");
  });

  await check("the archive lists every entry, restores one of each type and deletes for good after OK", async () => {
    await app.goTo("Archived Items", "archive");
    await app.find("[data-testid=archive-view]");
    expectEqual(await app.textOf("[data-testid=archive-count]"), "10 archived items", "count");
    // The files in name order; the entry archived in this run stands first until the store next reloads the
    // vault from disk (its own writes count as changes), then last by its newer date.
    const fixtureTypes = ["Area", "Big Idea", "Connection", "Feed", "Idea", "Insight", "Project", "Reference", "spark"];
    const fixtureNames = ["Archived area", "Archived big idea", "Archived connection", "An archived capture", "Archived idea", "Archived insight", "Archived project", "Archived reference", "Archived spark"];
    // One read, so that a reload cannot fall between the lists.
    const [types, names, chips] = await app.execute(
      "return ['.archive-row-type', '.archive-row-name', '.archive-chip'].map((s) => [...document.querySelectorAll(s)].map((e) => e.innerText));",
    );
    const reloaded = names[0] !== "Alpha ref";
    expectEqual(types, reloaded ? [...fixtureTypes, "Reference"] : ["Reference", ...fixtureTypes], "types");
    expectEqual(names, reloaded ? [...fixtureNames, "Alpha ref"] : ["Alpha ref", ...fixtureNames], "names");
    expectEqual(chips, reloaded ? ["All", ...fixtureTypes] : ["All", "Reference", ...fixtureTypes.filter((t) => t !== "Reference")], "chips");
    // The chips reorder when the store reloads (the new entry moves from first to last), so a click by position
    // could land on the chip beside; the click goes to the chip itself.
    await app.clickButton("Insight", { within: ".archive-chips", inPage: true });
    await app.waitUntil(async () => expectEqual(await app.textsOf(".archive-row-name"), ["Archived insight"], "filtered by type"));
    await app.clickButton("All", { within: ".archive-chips", inPage: true });
    await screenshots("archive");

    const folders = { area: "areas", bigIdea: "big-ideas", connection: "connections", feed: "feed", idea: "ideas", insight: "insights", project: "projects", reference: "reference" };
    for (const [type, id] of archivedFixture) {
      if (type === "spark") continue;
      // The store's reload after each restore may reorder the rows under the pointer.
      await app.clickButton("Restore", { within: `[data-archive-id="${id}"]`, inPage: true });
      await app.waitUntil(async () => {
        expectEqual(existsSync(file(`archive/${ARCHIVED_ON}-${type}-${id}.md`)), false, `${type} archive file gone`);
        expectEqual(frontValue(`${folders[type]}/${id}.md`, "id"), id, `${type} restored under its id`);
      });
    }
    expectEqual(frontValue("areas/ar-1.md", "name"), "Archived area", "restored area");
    expectEqual(read("insights/ai-1.md").includes("Archived insight"), true, "restored insight");
    // The restores changed files on disk, so the store may have reloaded them in name order meanwhile.
    expectEqual((await app.textsOf(".archive-row-name")).sort(), ["Alpha ref", "Archived spark"], "left");

    const spark = `archive/${ARCHIVED_ON}-spark-as-1.md`;
    expectEqual(await app.execute("return document.querySelector('[data-archive-id=\"as-1\"] .archive-restore').disabled;"), true, "no restore for an unknown type");
    await app.answerChoice(false);
    await app.clickButton("Delete", { within: '[data-archive-id="as-1"]', inPage: true });
    await sleep(600);
    expectEqual(existsSync(file(spark)), true, "cancel keeps it");
    await app.answerChoice(true);
    await app.clickButton("Delete", { within: '[data-archive-id="as-1"]', inPage: true });
    await app.waitUntil(async () => expectEqual(existsSync(file(spark)), false, "OK deletes it"));
    expectEqual(await app.textsOf(".archive-row-name"), ["Alpha ref"], "left after deleting");
    expectEqual(await app.textOf("[data-testid=archive-count]"), "1 archived item", "count");
  });
} catch (error) {
  run.fail("session", error);
} finally {
  await run.finish(app ? [app] : []);
}
