// Benchmark (not a test): in the real program, for vaults of 1,000, 10,000 and 50,000 insight notes, measures the
// time from the start of opening a vault to its notes being loaded (the shell drawn) and to the frame that draws the
// first view's own content (what the user waits for), the change poll as the store runs it (a cycle with nothing
// changed, and a cycle after one note changed, up to the views having drawn the change), the Insight Notes list
// drawn, the processor time the program's processes spent on the open (in all and by process) and on the cycle
// with one note changed, and the peak memory of the main window's web process. Two more vaults stand for very
// large input: 100 notes beside one 50 MB single-line note (opened in the list and in its read-only view), and
// 100,000 tiny notes. Each vault gets a fresh program, so each peak is its own. The machine's load average is
// printed beside every row. Run inside
// scripts/test-session.sh:
//
//   node bench/vault-open.bench.mjs --binary <velmora> [--driver <WebKitWebDriver>] [--sizes 1000,10000,50000]
//        [--no-large] [--huge 100000] [--polls 5] [--by-thread]
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, utimesSync, writeFileSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { Program } from "../harness.mjs";

const option = (name) => {
  const at = process.argv.indexOf(name);
  return at >= 0 ? process.argv[at + 1] : undefined;
};
// The program starts in a folder of its own (see Program.launch): a relative path would no longer lead to it.
const binary = option("--binary") && resolve(option("--binary"));
const driverPath = option("--driver") ?? "WebKitWebDriver";
const sizes = (option("--sizes") ?? "1000,10000,50000").split(",").filter(Boolean).map(Number);
const huge = Number(option("--huge") ?? "100000");
const withLarge = !process.argv.includes("--no-large");
const pollsWanted = Number(option("--polls") ?? "5");
if (!binary) {
  console.error("usage: vault-open.bench.mjs --binary <velmora> [--driver <WebKitWebDriver>] [--sizes 1000,10000,50000] [--huge 100000] [--no-large] [--by-thread]");
  process.exit(2);
}

const scratch = mkdtempSync(join(tmpdir(), "velmora-bench-"));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const load = () => loadavg().map((l) => l.toFixed(1)).join(" ");

const note = (id, i) =>
  `---\nid: ${id}\ntitle: Note ${i}\nstatus: linked\nlinks: []\ncreated: '2025-03-01'\nupdated: '2025-03-01'\ntype: insight\ntags: []\n---\n\nBody of note ${i} with a few words of text.\n`;

function makeVault(name, notes, extra = () => {}) {
  const root = join(scratch, name);
  for (const folder of ["insights", "connections", "ideas", "projects", "areas", "feed", ".velmora"]) mkdirSync(join(root, folder), { recursive: true });
  writeFileSync(join(root, ".velmora", "workspace.json"), JSON.stringify({ activeView: "command", activeNoteId: null, sidebarOpen: true }));
  for (let i = 0; i < notes; i++) {
    const id = `bench-${String(i).padStart(6, "0")}`;
    writeFileSync(join(root, "insights", `${id}.md`), note(id, i));
  }
  extra(root);
  return root;
}

/** Peak resident memory (VmHWM, MB) of the largest web process started for this benchmark's installations. */
function webProcessPeakMb() {
  let peak = 0;
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      if (!readFileSync(`/proc/${pid}/comm`, "utf8").startsWith("WebKitWebProces")) continue;
      if (!readFileSync(`/proc/${pid}/environ`, "utf8").includes(scratch)) continue;
      const hwm = /VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
      if (hwm) peak = Math.max(peak, Number(hwm[1]) / 1024);
    } catch {
      // gone meanwhile, or not ours
    }
  }
  return peak;
}

/** The name and processor time (ms) used so far that a /proc stat text gives for its process or thread. */
function statOf(text) {
  const fields = text.slice(text.lastIndexOf(")") + 2).split(" ");
  return { name: text.slice(text.indexOf("(") + 1, text.lastIndexOf(")")), ms: (Number(fields[11]) + Number(fields[12])) * 10 };
}

/** The processes of this benchmark's programs (their environment names its scratch folder), each with its kind. */
function programProcesses() {
  const found = [];
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      if (!readFileSync(`/proc/${pid}/environ`, "utf8").includes(scratch)) continue;
      const { name } = statOf(readFileSync(`/proc/${pid}/stat`, "utf8"));
      const kind = name.startsWith("WebKitWebProces") ? "web" : name.startsWith("WebKitNetworkPr") ? "network" : name.startsWith("velmora") ? "host" : "other";
      found.push({ pid, kind });
    } catch {
      // gone meanwhile, or not ours
    }
  }
  return found;
}

/**
 * Processor time (ms) used so far by this benchmark's programs (the host and its web and network processes), in
 * all and by process ("host", "web", "network"): on a busy machine it tells what an open costs where wall-clock
 * times also carry the wait for a core.
 */
function programsCpu() {
  const by = { host: 0, web: 0, network: 0, other: 0 };
  for (const { pid, kind } of programProcesses()) {
    try {
      by[kind] += statOf(readFileSync(`/proc/${pid}/stat`, "utf8")).ms;
    } catch {
      // gone meanwhile
    }
  }
  return by;
}
const cpuTotal = (by) => by.host + by.web + by.network + by.other;

/**
 * Processor time (ms) used so far by each thread of this benchmark's programs, summed by process kind and thread
 * name ("web/JITWorker", "host/main" for a process's main thread; numbered names such as "llvmpipe-3" are taken
 * together): with `--by-thread`, it tells which of the open's costs is the page's script, the compiler or the
 * drawing. A thread that ended meanwhile (the parse worker, once the load is done) counts only in its process's
 * figure.
 */
function threadsCpu() {
  const by = {};
  for (const { pid, kind } of programProcesses()) {
    try {
      for (const tid of readdirSync(`/proc/${pid}/task`)) {
        const { name, ms } = statOf(readFileSync(`/proc/${pid}/task/${tid}/stat`, "utf8"));
        // A process's own first thread is its main thread, whatever its name.
        const key = `${kind}/${tid === pid ? "main" : name.replace(/[-\d]+$/, "")}`;
        by[key] = (by[key] ?? 0) + ms;
      }
    } catch {
      // gone meanwhile
    }
  }
  return by;
}
const byThread = process.argv.includes("--by-thread");
/** The processor time each thread name spent since `before` (a `threadsCpu` reading), largest first, zeros left out. */
function threadsSince(before) {
  const now = threadsCpu();
  return Object.entries(now)
    .map(([key, ms]) => [key, ms - (before[key] ?? 0)])
    .filter(([, ms]) => ms > 0)
    .sort((a, b) => b[1] - a[1]);
}
/** The processor time spent since `before` (a `programsCpu` reading), in all and by process. */
function cpuSince(before) {
  const now = programsCpu();
  const spent = Object.fromEntries(Object.keys(now).map((kind) => [kind, now[kind] - before[kind]]));
  return { total: cpuTotal(spent), ...spent };
}

// The poll cycles the store put on the page's timeline since `since` (ms on the page's clock).
const POLLS = `
  const since = arguments[0];
  return performance.getEntriesByName("velmora-poll").filter((e) => e.startTime > since)
    .map((e) => ({ start: e.startTime, ms: e.duration, reloaded: !!(e.detail && e.detail.reloaded) }));`;

/** How long the page takes to answer a trivial script: it stays near zero while the page is not frozen. */
async function answerMs(app) {
  const t0 = performance.now();
  await app.execute("return 1;");
  return performance.now() - t0;
}

/**
 * Opens `vault` in a freshly loaded page and answers two times from the start of the opening (page clock, ms):
 * `loaded`, the notes in memory and the shell drawn; `open`, the frame that draws the first view's own content.
 */
async function openVault(app, vault) {
  await app.execute("localStorage.setItem('velmora-vault-path', arguments[0]); location.reload(); return null;", [vault]);
  return app.eventually(async () => {
    const times = await app.execute(`
      const at = (name) => performance.getEntriesByName(name)[0]?.startTime;
      const start = at("velmora-vault-opening"), loaded = at("velmora-vault-loaded"), drawn = at("velmora-first-view");
      return start !== undefined && loaded !== undefined && drawn !== undefined
        ? { loaded: loaded - start, open: drawn - start } : null;`);
    if (times === null) throw new Error("not open yet");
    return times;
  }, 300000);
}

/** Goes to Insight Notes through the sidebar and answers how long until the list is drawn (page clock, ms). */
async function showInsights(app) {
  return app.session.executeAsync(
    `const done = arguments[0];
     const t0 = performance.now();
     const link = [...document.querySelectorAll(".sidebar-item")].find((e) => e.querySelector(".sidebar-item-label")?.textContent === "Insights");
     if (!link) return done(-1);
     link.click();
     const wait = () => (document.querySelector('[data-testid="note-list"]') ? requestAnimationFrame(() => done(performance.now() - t0)) : setTimeout(wait, 5));
     wait();`,
  );
}

async function pollCycles(app, since, count, reloaded, timeoutMs = 120000) {
  return app.eventually(async () => {
    const cycles = (await app.execute(POLLS, [since])).filter((c) => c.reloaded === reloaded);
    if (cycles.length < count) throw new Error(`${cycles.length} of ${count} poll cycles so far`);
    return cycles.slice(0, count);
  }, timeoutMs);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

async function withProgram(name, run) {
  const install = join(scratch, `install-${name}`);
  for (const sub of ["data", "config", "cache"]) mkdirSync(join(install, sub), { recursive: true });
  const env = { ...process.env, XDG_DATA_HOME: join(install, "data"), XDG_CONFIG_HOME: join(install, "config"), XDG_CACHE_HOME: join(install, "cache") };
  const app = await Program.launch({ binary, driverPath, env });
  try {
    await app.session.cmd("POST", "/timeouts", { script: 600000 });
    return await run(app);
  } finally {
    await app.quit();
  }
}

const rows = [];
try {
  for (const notes of sizes) {
    const vault = makeVault(`vault-${notes}`, notes);
    const row = await withProgram(`n${notes}`, async (app) => {
      const loadAtOpen = load();
      const cpuBefore = programsCpu();
      const threadsBefore = byThread ? threadsCpu() : {};
      const { loaded, open } = await openVault(app, vault);
      const { total: cpu, ...cpuBy } = cpuSince(cpuBefore);
      if (byThread) console.log(`${notes} notes, the open's processor time by thread (ms):`, JSON.stringify(threadsSince(threadsBefore)));
      const list = await showInsights(app);
      const opened = await app.execute("return performance.now();");
      const idle = await pollCycles(app, opened, pollsWanted, false);
      // One note changes on disk (a later time to the second, as the poll compares): the next cycle reloads.
      const changed = join(vault, "insights", "bench-000000.md");
      const marked = await app.execute("return performance.now();");
      // The processor time of the cycle that reloads: from here, where the programs wait for the next cycle, until
      // it has drawn the note.
      const cpuBeforeOne = programsCpu();
      writeFileSync(changed, note("bench-000000", "0, edited"));
      const later = new Date(Date.now() + 2000);
      utimesSync(changed, later, later);
      const [one] = await pollCycles(app, marked, 1, true);
      const oneCpu = cpuSince(cpuBeforeOne).total;
      const answer = await answerMs(app);
      return { notes: `${notes}`, loaded, open, list, idle: idle.map((c) => c.ms), one: one.ms, oneCpu, answer, cpu, cpuBy, peak: webProcessPeakMb(), loadAtOpen, loadAfter: load() };
    });
    rows.push(row);
    console.log(JSON.stringify(row));
  }

  if (withLarge) {
    // One 50 MB single-line note among 100 ordinary ones: listed from its head, opened read-only.
    const vault = makeVault("vault-large", 100, (root) => {
      const line = "word ".repeat(10 * 1024 * 1024);
      writeFileSync(join(root, "insights", "huge.md"), `---\nid: huge\ntitle: One huge note\nstatus: raw\nlinks: []\ncreated: '2025-03-01'\nupdated: '2025-03-01'\ntype: insight\ntags: []\n---\n\n${line}\n`);
    });
    const row = await withProgram("large", async (app) => {
      const loadAtOpen = load();
      const cpuBefore = programsCpu();
      const threadsBefore = byThread ? threadsCpu() : {};
      const { loaded, open } = await openVault(app, vault);
      const { total: cpu, ...cpuBy } = cpuSince(cpuBefore);
      if (byThread) console.log(`${notes} notes, the open's processor time by thread (ms):`, JSON.stringify(threadsSince(threadsBefore)));
      const list = await showInsights(app);
      const editor = await app.session.executeAsync(
        `const done = arguments[0];
         const t0 = performance.now();
         const card = document.querySelector('[data-testid="note-card"][data-id="huge"]');
         if (!card) return done(-1);
         card.click();
         const wait = () => (document.querySelector('[data-testid="partial-note"]') ? requestAnimationFrame(() => done(performance.now() - t0)) : setTimeout(wait, 5));
         wait();`,
      );
      const answer = await answerMs(app);
      return { notes: "100 + one of 50 MB", loaded, open, list, editor, answer, cpu, cpuBy, peak: webProcessPeakMb(), loadAtOpen, loadAfter: load() };
    });
    rows.push(row);
    console.log(JSON.stringify(row));
  }

  if (huge > 0) {
    const vault = makeVault(`vault-${huge}`, huge);
    const row = await withProgram(`n${huge}`, async (app) => {
      const loadAtOpen = load();
      const cpuBefore = programsCpu();
      const threadsBefore = byThread ? threadsCpu() : {};
      const { loaded, open } = await openVault(app, vault);
      const { total: cpu, ...cpuBy } = cpuSince(cpuBefore);
      if (byThread) console.log(`${notes} notes, the open's processor time by thread (ms):`, JSON.stringify(threadsSince(threadsBefore)));
      const list = await showInsights(app);
      const answer = await answerMs(app);
      return { notes: `${huge}`, loaded, open, list, answer, cpu, cpuBy, peak: webProcessPeakMb(), loadAtOpen, loadAfter: load() };
    });
    rows.push(row);
    console.log(JSON.stringify(row));
  }
} finally {
  rmSync(scratch, { recursive: true, force: true });
}

const f = (ms) => (ms === undefined ? "—" : ms < 0 ? "missing" : ms.toFixed(0));
console.log("\nnotes | open→notes loaded (ms) | open→first view drawn (ms) | processor time of the open (ms): all (host / web / network) | Insight Notes drawn (ms) | poll, nothing changed: median / max (ms) | poll, one note changed (ms) | its processor time (ms) | page answers (ms) | web process peak (MB) | load average at open / after");
for (const r of rows) {
  const idle = r.idle ? `${f(median(r.idle))} / ${f(Math.max(...r.idle))}` : "—";
  const extra = r.editor !== undefined ? ` (editor of the 50 MB note: ${f(r.editor)} ms)` : "";
  const by = r.cpuBy ? ` (${f(r.cpuBy.host)} / ${f(r.cpuBy.web)} / ${f(r.cpuBy.network)})` : "";
  console.log(`${r.notes} | ${f(r.loaded)} | ${f(r.open)} | ${f(r.cpu)}${by} | ${f(r.list)}${extra} | ${idle} | ${f(r.one)} | ${f(r.oneCpu)} | ${f(r.answer)} | ${r.peak.toFixed(0)} | ${r.loadAtOpen} / ${r.loadAfter}`);
}
