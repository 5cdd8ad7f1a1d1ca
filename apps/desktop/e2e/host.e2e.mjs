// End-to-end checks of the real program: WebKitWebDriver launches `velmora --automation` and drives both
// windows. Runs inside the test session's bus (scripts/test-session.sh), on an X display of its own (harness.mjs).
//
//   node host.e2e.mjs --binary <path to velmora> --driver <path to WebKitWebDriver>
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Program, TestRun, expectEqual, installOpenRecorder, programOptions, windowsByLabel } from "./harness.mjs";
import { childrenRunning, isAlive } from "./processes.mjs";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const { binary, driverPath } = programOptions("host.e2e.mjs");
const EMBEDDED = "velmora://localhost/index.html";
// The web process the windows' pages run in.
const WEB_PROCESS = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/WebKitWebProcess";

const run = new TestRun({ timeoutMs: 150000 });
const scratch = run.scratch("velmora-e2e-");
const install = scratch.installation();
// The program sees one desktop handler for https addresses: a recorder that appends each address it is given.
const openedAddresses = installOpenRecorder(install, ["x-scheme-handler/https"]);
const check = (name, fn) => run.check(name, fn);

let app;
let session;
let mainHandle;
let floatingHandle;
try {
  app = await Program.launch({ binary, driverPath, env: install.env });
  session = app.session;
  await check("both windows exist, each with its own label", async () => {
    const labels = await windowsByLabel(session);
    expectEqual(Object.keys(labels).sort(), ["floating-capture", "main"], "window labels");
    mainHandle = labels.main;
    floatingHandle = labels["floating-capture"];
    await session.switchTo(mainHandle);
  });

  await check("the windows start with their sizes; only main is shown", async () => {
    const main = await session.execute("return [window.innerWidth, window.innerHeight, document.visibilityState];");
    expectEqual(main, [1100, 700, "visible"], "main");
    await session.switchTo(floatingHandle);
    const floating = await session.execute("return [document.visibilityState, getComputedStyle(document.body).backgroundColor];");
    expectEqual(floating, ["hidden", "rgba(0, 0, 0, 0)"], "floating-capture");
    await session.switchTo(mainHandle);
    // The main window cannot be made smaller than 760 × 500.
    const rect = await session.cmd("POST", "/window/rect", { width: 300, height: 200 });
    expectEqual([rect.width >= 760, rect.height >= 500], [true, true], `main after shrinking (${rect.width}×${rect.height})`);
    await session.cmd("POST", "/window/rect", { width: 1100, height: 700 });
  });

  await check("main renders the interface from the embedded files", async () => {
    // The first screen fades in: its text reads empty until it is drawn visible.
    await session.eventually(async () => {
      const heading = await session.find('[data-testid="app-root"] h1');
      expectEqual(await session.text(heading), "Velmora", "heading");
    });
    expectEqual(await session.url(), EMBEDDED, "address");
    expectEqual(await session.title(), "Velmora", "title");
    const contentType = await session.executeAsync(`
      const done = arguments[0];
      fetch("/assets/does-not-exist.js").then((r) => done(r.headers.get("content-type")), (e) => done(String(e)));`);
    expectEqual(contentType, "text/html", "content type of a fallback answer");
  });

  await check("the document's policy holds 'self' once and the hash of the stored script", async () => {
    const outcome = await session.executeAsync(`
      const done = arguments[0];
      (async () => {
        const policy = (await fetch("/")).headers.get("content-security-policy");
        const src = document.querySelector('script[type="module"]').getAttribute("src");
        const script = await fetch(src);
        const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", await script.arrayBuffer()));
        const hash = "'sha256-" + btoa(String.fromCharCode(...digest)) + "'";
        const scriptSrc = policy.split(";").map((d) => d.trim()).find((d) => d.startsWith("script-src")).split(" ");
        return {
          start: policy.startsWith("default-src 'self'; script-src 'self' 'sha256-"),
          selfCount: scriptSrc.filter((s) => s === "'self'").length,
          hasHash: scriptSrc.includes(hash),
          scriptType: script.headers.get("content-type"),
          scriptPolicy: script.headers.get("content-security-policy"),
        };
      })().then(done, (e) => done(String(e)));`);
    expectEqual(
      outcome,
      { start: true, selfCount: 1, hasHash: true, scriptType: "text/javascript", scriptPolicy: null },
      "policy",
    );
  });

  await check("both windows share one persistent local storage under the application's data folder", async () => {
    await session.execute(`localStorage.setItem("velmora-e2e", "shared"); return null;`);
    await session.switchTo(floatingHandle);
    expectEqual(await session.execute(`return localStorage.getItem("velmora-e2e");`), "shared", "seen by floating-capture");
    await session.switchTo(mainHandle);
    await session.eventually(async () => {
      if (!existsSync(join(install.root, "data", "com.orvane.velmora-app"))) throw new Error("no website data folder");
    });
  });

  await check("a bridge round trip answers results and exact error texts", async () => {
    expectEqual(await app.invoke("nope", {}), { error: "Command nope not found" }, "nope");
    expectEqual(
      await app.invoke("check_vault", {}),
      { error: "invalid args `path` for command `check_vault`: command check_vault missing required key path" },
      "check_vault without path",
    );
    expectEqual(await app.invoke("trigger_sync", {}), { value: null }, "trigger_sync");
    expectEqual(
      await app.invoke("receive_pairing", { vaultPath: "/v", ip: "x", port: 70000, token: "t", passphrase: "p" }),
      { error: "invalid args `port` for command `receive_pairing`: invalid value: integer `70000`, expected u16" },
      "task command argument error",
    );
  });

  await check("a call posted from a child frame of the page is refused; the page's own calls still go", async () => {
    const outcome = await session.executeAsync(`
      const done = arguments[0];
      const frame = document.createElement("iframe");
      frame.style.display = "none";
      frame.src = "/index.html";
      frame.onload = () => {
        const child = frame.contentWindow;
        const handler = child.webkit && child.webkit.messageHandlers && child.webkit.messageHandlers.velmora;
        if (!handler) return done({ error: "no message handler in the child frame" });
        const bridge = child.__VELMORA__ === undefined ? "none" : "present";
        handler
          .postMessage(JSON.stringify({ cmd: "trigger_sync", args: {}, frame: "guessed" }))
          .then(
            (text) => done({ bridge, answered: text }),
            (error) => done({ bridge, error: error && error.message !== undefined ? error.message : String(error) }),
          )
          .finally(() => frame.remove());
      };
      document.body.appendChild(frame);`);
    expectEqual(
      outcome,
      { bridge: "none", error: "bridge calls are accepted only from the main frame of the embedded interface" },
      "call from a same-origin child frame",
    );
    expectEqual(await app.invoke("trigger_sync", {}), { value: null }, "the page's own call");
  });

  await check("host events reach the page's listeners", async () => {
    const received = await session.executeAsync(`
      const done = arguments[0];
      const unlisten = window.__VELMORA__.listen("e2e-ping", (e) => { unlisten(); done(e); });
      window.__VELMORA__.emit("e2e-ping", { text: "line\\u2028break \\"quoted\\"" });`);
    expectEqual(received, { event: "e2e-ping", payload: { text: 'line\u2028break "quoted"' } }, "event");
  });

  await check("the floating window may call no host command", async () => {
    await session.switchTo(floatingHandle);
    expectEqual(
      await app.invoke("check_vault", { path: "/tmp" }),
      { error: "Command check_vault not allowed in window floating-capture" },
      "check_vault from floating-capture",
    );
    await session.switchTo(mainHandle);
  });

  await check("a vault created through the folder picker lands on disk and opens to the file service", async () => {
    const base = mkdtempSync(join(tmpdir(), "velmora-e2e-"));
    try {
      const vault = join(base, "My Vault & 'Notes'");
      mkdirSync(vault);
      const call = (cmd, args) => app.invoke(cmd, args);
      expectEqual(await call("fs.read_dir", { path: vault }), { error: `path not allowed by the file scope: ${vault}` }, "before any grant");
      expectEqual(await call("test.answer_dialog", { path: vault }), { value: null }, "queued answer");
      expectEqual(await call("pick_folder", {}), { value: vault }, "picked folder");
      expectEqual(await call("init_vault", { path: vault }), { value: null }, "init_vault");
      expectEqual(await call("check_vault", { path: vault }), { value: true }, "check_vault");
      for (const folder of [".velmora/content/banks/stories", ".velmora/daily-logs", "insights", "literature", "archive"]) {
        if (!statSync(join(vault, folder)).isDirectory()) throw new Error(`missing folder ${folder}`);
      }
      expectEqual(readFileSync(join(vault, ".velmora/settings.json"), "utf8"), '{\n  "theme": "light"\n}', "settings.json");
      expectEqual(readFileSync(join(vault, ".velmora/content/north-star.md")).length, 40, "north-star.md bytes");

      const note = join(vault, "insights", "first.md");
      expectEqual(await call("fs.write_text_file", { path: note, contents: "# First\n" }), { value: null }, "write");
      expectEqual(readFileSync(note, "utf8"), "# First\n", "note on disk");
      expectEqual(await call("fs.read_text_file", { path: note }), { value: "# First\n" }, "read back");
      // A text with a lone surrogate is written with U+FFFD in its place, not refused.
      const lone = join(vault, "insights", "lone.md");
      const written = await session.executeAsync(
        `const [path, done] = arguments;
        window.__VELMORA__.invoke("fs.write_text_file", { path, contents: "a\\uD800b\\uDC00c" })
          .then((value) => done({ value }), (error) => done({ error: String(error) }));`,
        [lone],
      );
      expectEqual(written, { value: null }, "write with lone surrogates");
      expectEqual(readFileSync(lone, "utf8"), "a\uFFFDb\uFFFDc", "lone surrogates on disk");
      expectEqual(await call("fs.read_text_file", { path: join(base, "outside.md") }), { error: `path not allowed by the file scope: ${join(base, "outside.md")}` }, "outside the vault");
      const size = await call("vault_size", { path: vault });
      expectEqual(size.value.files, 8, "files counted");

      // The capture window shares the scope but holds only its own grants.
      await session.switchTo(floatingHandle);
      const capture = join(vault, "feed", "feed-1.md");
      expectEqual(await call("fs.write_text_file", { path: capture, contents: "idea" }), { value: null }, "capture write");
      expectEqual(await call("fs.read_dir", { path: join(vault, "feed") }), { error: "Command fs.read_dir not allowed in window floating-capture" }, "capture listing");
      await session.switchTo(mainHandle);
      if (!existsSync(capture)) throw new Error("capture file missing");
    } finally {
      await session.switchTo(mainHandle);
      rmSync(base, { recursive: true, force: true });
    }
  });

  await check("main shows, asks and hides the capture window by its label", async () => {
    const call = (cmd, args) => app.invoke(cmd, args);
    expectEqual(await call("window.is_visible", { label: "floating-capture" }), { value: false }, "hidden at start");
    expectEqual(await call("window.show", { label: "floating-capture" }), { value: null }, "show");
    expectEqual(await call("window.is_visible", { label: "floating-capture" }), { value: true }, "shown");
    await session.switchTo(floatingHandle);
    await session.eventually(async () => {
      const state = await session.execute("return document.visibilityState;");
      if (state !== "visible") throw new Error(`capture page is ${state}`);
    });
    expectEqual(await call("window.set_size", { width: 300, height: 360 }), { value: null }, "capture resizes itself");
    expectEqual(await call("window.close", {}), { error: "Command window.close not allowed in window floating-capture" }, "close refused");
    await session.switchTo(mainHandle);
    expectEqual(await call("window.hide", { label: "floating-capture" }), { value: null }, "hide");
    expectEqual(await call("window.is_visible", { label: "floating-capture" }), { value: false }, "hidden again");
  });

  await check("an inline script is blocked by the content policy", async () => {
    const outcome = await session.executeAsync(`
      const done = arguments[0];
      let violated = false;
      document.addEventListener("securitypolicyviolation", () => { violated = true; });
      const script = document.createElement("script");
      script.textContent = "window.__e2eInlineRan = true;";
      document.body.appendChild(script);
      setTimeout(() => done({ ran: window.__e2eInlineRan === true, violated }), 300);`);
    expectEqual(outcome, { ran: false, violated: true }, "inline script");
  });

  await check("links open with the system; links and scripts cannot take the window to an outside page", async () => {
    await session.execute(`
      for (const [id, target] of [["e2e-out", ""], ["e2e-out-blank", "_blank"]]) {
        const a = document.createElement("a");
        a.id = id;
        a.href = "https://example.com/";
        if (target) a.target = target;
        a.textContent = id;
        a.style.cssText = "position:fixed;left:40px;top:" + (id === "e2e-out" ? 40 : 100) + "px;z-index:99999;padding:12px;background:#fff";
        document.body.appendChild(a);
      }`);
    await session.click(await session.find("#e2e-out"));
    await session.click(await session.find("#e2e-out-blank"));
    const opened = await session.execute(`return window.open("https://example.com/") === null;`);
    expectEqual(opened, true, "window.open refused");
    await session.execute(`location.assign("https://example.com/"); return null;`);
    await new Promise((r) => setTimeout(r, 700));
    expectEqual(await session.url(), EMBEDDED, "address after the clicks");
    expectEqual((await session.handles()).length, 2, "no new window");
    await session.find('[data-testid="app-root"]');
    expectEqual(await session.execute("return window.__VELMORA__.label;"), "main", "same page");
    // The two clicked links went to the system's handler; window.open and the scripted navigation did not.
    const handed = await session.eventually(async () => {
      const lines = openedAddresses();
      if (lines.length < 2) throw new Error(`addresses handed to the system: ${JSON.stringify(lines)}`);
      return lines;
    });
    expectEqual(handed, ["https://example.com/", "https://example.com/"], "addresses handed to the system");
  });

  // Last: WebDriver ends its session with the page it drove when that page crashes, so this check ends the program.
  await check("a window whose web process crashes loads its page again; the program goes on", async () => {
    const webProcesses = () => childrenRunning(app.pid, WEB_PROCESS);
    const [crashed] = webProcesses();
    expectEqual(typeof crashed, "number", "the windows' web process");
    process.kill(crashed, "SIGKILL");
    app.session = undefined;
    const deadline = Date.now() + 60000;
    while (!app.driverOutput().includes("The main window's page is loaded again.") && Date.now() < deadline) await sleep(100);
    const output = app.driverOutput();
    for (const line of ["The main window's page crashed; loading it again.", "The main window's page is loaded again."]) {
      expectEqual(output.includes(line), true, `the program says: ${line}\n${output}`);
    }
    expectEqual(isAlive(app.pid), true, "the program runs");
    const now = webProcesses();
    expectEqual(now.length > 0 && !now.includes(crashed), true, `a new web process (${now})`);
    process.kill(app.pid, "SIGTERM");
  });
} catch (error) {
  run.fail("session", error);
} finally {
  if (app?.session) {
    try {
      await app.session.delete();
    } catch (error) {
      run.fail("closing the session", error);
    }
  }
  run.onCleanup(() => app?.quit());
  await run.finish(app ? [app] : []);
}
