// Benchmark (not a test): generates vaults of 1,000, 5,000 and 10,000 insight notes and measures, in the real
// program, the time from the start of opening a vault to the shell's first drawn view, and one change-poll cycle
// as the store takes it (one listing per watched folder, whose entries carry their modification times, and one
// time query per watched state file, then the fingerprint built in the page). Run inside scripts/test-session.sh:
//
//   node bench/vault-open.bench.mjs --binary <velmora> --driver <WebKitWebDriver> [--sizes 1000,5000,10000]
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Program } from "../harness.mjs";

const option = (name) => {
  const at = process.argv.indexOf(name);
  return at >= 0 ? process.argv[at + 1] : undefined;
};
const binary = option("--binary");
const driverPath = option("--driver") ?? "WebKitWebDriver";
const sizes = (option("--sizes") ?? "1000,5000,10000").split(",").map(Number);
if (!binary) {
  console.error("usage: vault-open.bench.mjs --binary <velmora> [--driver <WebKitWebDriver>] [--sizes 1000,5000]");
  process.exit(2);
}

const scratch = mkdtempSync(join(tmpdir(), "velmora-bench-"));
const env = { ...process.env, XDG_DATA_HOME: join(scratch, "data"), XDG_CONFIG_HOME: join(scratch, "config"), XDG_CACHE_HOME: join(scratch, "cache") };

function makeVault(notes) {
  const root = join(scratch, `vault-${notes}`);
  for (const folder of ["insights", "connections", "ideas", "projects", "areas", "feed", ".velmora"]) mkdirSync(join(root, folder), { recursive: true });
  for (let i = 0; i < notes; i++) {
    const id = `bench-${String(i).padStart(6, "0")}`;
    writeFileSync(
      join(root, "insights", `${id}.md`),
      `---\nid: ${id}\ntitle: Note ${i}\nstatus: linked\nlinks: []\ncreated: '2025-03-01'\nupdated: '2025-03-01'\ntype: insight\ntags: []\n---\n\nBody of note ${i} with a few words of text.\n`,
    );
  }
  return root;
}

// One poll cycle as the store runs it: list each watched folder with its times, ask each watched file's time, sort,
// join.
const POLL = `
  const [vault, done] = arguments;
  const folders = ["insights","connections","ideas","big-ideas","reference","projects","areas","mocs","feed","sparks","archive",
    ".velmora/content/calendar",".velmora/content/performance",".velmora/content/banks/hooks",".velmora/content/banks/frames",".velmora/content/banks/stories"];
  const files = [".velmora/content/north-star.md",".velmora/today.json",".velmora/meta.json",".velmora/themes.json",".velmora/incubator.json",
    ".velmora/questions.json",".velmora/moc-candidates.json",".velmora/weekly-review.json"];
  const invoke = window.__VELMORA__.invoke;
  const stamp = async (p) => { try { const s = await invoke("fs.stat", { path: p }); return p + ":" + Math.floor((s.mtime || 0) / 1000); } catch { return p + ":0"; } };
  (async () => {
    const t0 = performance.now();
    let host = 0;
    const parts = [];
    for (const f of folders) {
      let listed = [];
      const h0 = performance.now();
      try { listed = await invoke("fs.read_dir", { path: vault + "/" + f }); } catch {}
      host += performance.now() - h0;
      const entries = listed.filter((e) => !e.isDirectory && e.name.endsWith(".md"))
        .map((e) => vault + "/" + f + "/" + e.name + ":" + (typeof e.mtime === "number" ? Math.floor(e.mtime / 1000) : 0));
      parts.push(entries.sort().join(","));
    }
    const h1 = performance.now();
    for (const f of files) parts.push(await stamp(vault + "/" + f));
    host += performance.now() - h1;
    const print = parts.join("|");
    done({ total: performance.now() - t0, hostAndBridge: host, length: print.length });
  })().catch((e) => done({ error: String(e) }));`;

let app;
try {
  app = await Program.launch({ binary, driverPath, env });
  const session = app.session;
  await session.cmd("POST", "/timeouts", { script: 600000 });
  console.log("notes\topen→first view (ms)\tpoll cycle (ms)\tof which host+bridge (ms)");
  for (const notes of sizes) {
    const vault = makeVault(notes);
    await session.execute("localStorage.setItem('velmora-vault-path', arguments[0]); location.reload(); return null;", [vault]);
    const open = await session.eventually(async () => {
      const ms = await session.execute(`
        const a = performance.getEntriesByName("velmora-vault-opening")[0];
        const b = performance.getEntriesByName("velmora-first-view")[0];
        return a && b ? b.startTime - a.startTime : null;`);
      if (ms === null) throw new Error("not open yet");
      return ms;
    }, 120000);
    const polls = [];
    for (let i = 0; i < 3; i++) polls.push(await session.executeAsync(POLL, [vault]));
    const best = polls.reduce((a, b) => (b.total < a.total ? b : a));
    console.log(`${notes}\t${open.toFixed(0)}\t${best.total.toFixed(0)}\t${best.hostAndBridge.toFixed(0)}`);
  }
} finally {
  await app?.quit();
  rmSync(scratch, { recursive: true, force: true });
}
