// End-to-end checks of the real program: WebKitWebDriver launches `velmora --automation` and drives both
// windows. Runs inside the test session's display and bus (scripts/test-session.sh); starts none of its own.
//
//   node host.e2e.mjs --binary <path to velmora> --driver <path to WebKitWebDriver>
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Session, startDriver } from "./webdriver.mjs";

const option = (name) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : undefined;
};
const binary = option("--binary");
const driverPath = option("--driver") ?? "WebKitWebDriver";
if (!binary) {
  console.error("usage: host.e2e.mjs --binary <velmora> [--driver <WebKitWebDriver>]");
  process.exit(2);
}
if (!process.env.DISPLAY) {
  console.error("no DISPLAY: run inside scripts/test-session.sh");
  process.exit(1);
}

const EMBEDDED = "velmora://localhost/index.html";

// The program sees one desktop handler for https addresses: a recorder that appends each address it is given.
const scratch = mkdtempSync(join(tmpdir(), "velmora-e2e-"));
const opened = join(scratch, "opened.txt");
const recorder = join(scratch, "record.sh");
writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o755 });
mkdirSync(join(scratch, "data/applications"), { recursive: true });
mkdirSync(join(scratch, "config"), { recursive: true });
writeFileSync(
  join(scratch, "data/applications/velmora-e2e-recorder.desktop"),
  `[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\nExec=${recorder} %u\nMimeType=x-scheme-handler/https;\n`,
);
writeFileSync(
  join(scratch, "config/mimeapps.list"),
  "[Default Applications]\nx-scheme-handler/https=velmora-e2e-recorder.desktop\n",
);
const programEnv = {
  ...process.env,
  XDG_DATA_HOME: join(scratch, "data"),
  XDG_CONFIG_HOME: join(scratch, "config"),
  XDG_CACHE_HOME: join(scratch, "cache"),
};
const openedAddresses = () => (existsSync(opened) ? readFileSync(opened, "utf8").split("\n").filter(Boolean) : []);
const results = [];
// Compares JSON values; object members in any order.
const canonical = (v) =>
  Array.isArray(v)
    ? v.map(canonical)
    : v && typeof v === "object"
      ? Object.fromEntries(Object.keys(v).sort().map((k) => [k, canonical(v[k])]))
      : v;
function expectEqual(actual, expected, what) {
  const a = JSON.stringify(canonical(actual));
  const e = JSON.stringify(canonical(expected));
  if (a !== e) throw new Error(`${what}: expected ${e}, got ${a}`);
}
async function check(name, fn) {
  try {
    await fn();
    results.push({ name, ok: true });
    console.log(`ok   ${name}`);
  } catch (error) {
    results.push({ name, ok: false });
    console.log(`FAIL ${name}\n     ${error.message}`);
  }
}

// Calls a command through the page's bridge; answers {value} or {error}.
const INVOKE = `
  const [cmd, args, done] = arguments;
  window.__VELMORA__.invoke(cmd, args).then((value) => done({ value }), (error) => done({ error: String(error) }));`;

const watchdog = setTimeout(() => {
  console.error("end-to-end run timed out");
  driver?.kill();
  rmSync(scratch, { recursive: true, force: true });
  process.exit(1);
}, 150000);

let driver;
let session;
let mainHandle;
let floatingHandle;
try {
  driver = await startDriver(driverPath, programEnv);
  session = await Session.create(driver.base, {
    alwaysMatch: { "webkitgtk:browserOptions": { binary, args: ["--automation"] } },
  });

  await check("both windows exist, each with its own label", async () => {
    const handles = await session.eventually(async () => {
      const h = await session.handles();
      if (h.length !== 2) throw new Error(`window handles: ${JSON.stringify(h)}`);
      return h;
    });
    const labels = {};
    for (const handle of handles) {
      await session.switchTo(handle);
      const label = await session.eventually(async () => {
        const l = await session.execute("return window.__VELMORA__ ? window.__VELMORA__.label : null;");
        if (!l) throw new Error("no bridge in the page yet");
        return l;
      });
      labels[label] = handle;
    }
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
    const heading = await session.eventually(() => session.find('[data-testid="app-root"] h1'));
    expectEqual(await session.text(heading), "Velmora", "heading");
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
      if (!existsSync(join(scratch, "data", "com.orvane.velmora-app"))) throw new Error("no website data folder");
    });
  });

  await check("a bridge round trip answers results and exact error texts", async () => {
    expectEqual(await session.executeAsync(INVOKE, ["nope", {}]), { error: "Command nope not found" }, "nope");
    expectEqual(
      await session.executeAsync(INVOKE, ["check_vault", {}]),
      { error: "invalid args `path` for command `check_vault`: command check_vault missing required key path" },
      "check_vault without path",
    );
    expectEqual(await session.executeAsync(INVOKE, ["trigger_sync", {}]), { value: null }, "trigger_sync");
    expectEqual(
      await session.executeAsync(INVOKE, ["receive_pairing", { vaultPath: "/v", ip: "x", port: 70000, token: "t", passphrase: "p" }]),
      { error: "invalid args `port` for command `receive_pairing`: invalid value: integer `70000`, expected u16" },
      "task command argument error",
    );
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
      await session.executeAsync(INVOKE, ["check_vault", { path: "/tmp" }]),
      { error: "Command check_vault not allowed in window floating-capture" },
      "check_vault from floating-capture",
    );
    await session.switchTo(mainHandle);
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
} catch (error) {
  results.push({ name: "session", ok: false });
  console.log(`FAIL session\n     ${error.message}`);
} finally {
  if (session) {
    try {
      await session.delete();
    } catch (error) {
      results.push({ name: "closing the session", ok: false });
      console.log(`FAIL closing the session\n     ${error.message}`);
    }
  }
  if (driver) await driver.stop();
  clearTimeout(watchdog);
  rmSync(scratch, { recursive: true, force: true });
}

const passed = results.filter((r) => r.ok).length;
const failed = results.length - passed;
if (failed && driver) console.log(`--- WebKitWebDriver output ---\n${driver.output()}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
