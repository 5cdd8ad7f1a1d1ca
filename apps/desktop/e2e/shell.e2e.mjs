// End-to-end checks of the start-up screen and the shell on the real program: first start shows the vault picker;
// a vault created through the picker opens with its starter notes; the sidebar, the palette and back and forward
// move between views; a failed write shows the bar; the theme switches; a restart reopens the remembered vault.
// Screenshots of the main screens in both themes go to --screenshots when given.
//
//   node shell.e2e.mjs --binary <velmora> --driver <WebKitWebDriver> [--screenshots <folder>]
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Session, startDriver } from "./webdriver.mjs";

const option = (name) => {
  const at = process.argv.indexOf(name);
  return at >= 0 ? process.argv[at + 1] : undefined;
};
const binary = option("--binary");
const driverPath = option("--driver") ?? "WebKitWebDriver";
const shots = option("--screenshots");
if (!binary) {
  console.error("usage: shell.e2e.mjs --binary <velmora> [--driver <WebKitWebDriver>] [--screenshots <folder>]");
  process.exit(2);
}
if (!process.env.DISPLAY) {
  console.error("no DISPLAY: run inside scripts/test-session.sh");
  process.exit(1);
}
if (shots) mkdirSync(shots, { recursive: true });

// A fresh installation: its own data folders (local storage lives there) and a vault folder to create.
const scratch = mkdtempSync(join(tmpdir(), "velmora-shell-e2e-"));
const vaultDir = join(scratch, "Vault One");
mkdirSync(vaultDir);
const programEnv = {
  ...process.env,
  XDG_DATA_HOME: join(scratch, "data"),
  XDG_CONFIG_HOME: join(scratch, "config"),
  XDG_CACHE_HOME: join(scratch, "cache"),
};

const results = [];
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
function expectEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: expected ${e}, got ${a}`);
}

const INVOKE = `
  const [cmd, args, done] = arguments;
  window.__VELMORA__.invoke(cmd, args).then((value) => done({ value }), (error) => done({ error: String(error) }));`;
const CTRL = "\uE009";

let driver;
let session;

async function launch() {
  driver = await startDriver(driverPath, programEnv);
  session = await Session.create(driver.base, {
    alwaysMatch: { "webkitgtk:browserOptions": { binary, args: ["--automation"] } },
  });
  const handles = await session.eventually(async () => {
    const h = await session.handles();
    if (h.length !== 2) throw new Error(`window handles: ${JSON.stringify(h)}`);
    return h;
  });
  for (const handle of handles) {
    await session.switchTo(handle);
    const label = await session.eventually(() => session.execute("return window.__VELMORA__ ? window.__VELMORA__.label : null;"));
    if (label === "main") return;
  }
  throw new Error("no main window");
}

async function quit() {
  if (session) await session.delete().catch(() => {});
  if (driver) await driver.stop();
  session = undefined;
  driver = undefined;
}

const find = (css, ms) => session.eventually(() => session.find(css), ms);
const attribute = (css, name) => session.execute(`const e = document.querySelector(arguments[0]); return e && e.getAttribute(arguments[1]);`, [css, name]);
const shownView = () => attribute("main.shell-view", "data-view");
async function waitForView(view) {
  await session.eventually(async () => {
    const shown = await shownView();
    if (shown !== view) throw new Error(`view ${shown}, expected ${view}`);
  });
}
/** Clicks the button whose label (or sidebar label) is `text`. */
async function clickButton(text) {
  const id = await session.eventually(async () => {
    const marked = await session.execute(
      `const text = arguments[0];
       const b = [...document.querySelectorAll("button")].find((b) => {
         const label = b.querySelector(".sidebar-item-label");
         return (label ? label.textContent : b.textContent).trim() === text || b.getAttribute("aria-label") === text;
       });
       if (!b) return false;
       document.querySelectorAll("[data-e2e-target]").forEach((e) => e.removeAttribute("data-e2e-target"));
       b.setAttribute("data-e2e-target", "1");
       return true;`,
      [text],
    );
    if (!marked) throw new Error(`no button ${text}`);
    return session.find("[data-e2e-target]");
  });
  await session.click(id);
}
async function keys(...sequence) {
  const down = sequence.map((value) => ({ type: "keyDown", value }));
  const up = [...sequence].reverse().map((value) => ({ type: "keyUp", value }));
  await session.cmd("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions: [...down, ...up] }] });
}
async function screenshot(name) {
  if (!shots) return;
  // Let fade-in animations end and two frames be drawn before the window is captured.
  await session.executeAsync(`const done = arguments[0];
    document.fonts.ready.then(() => setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(() => done(null))), 500));`);
  const png = await session.cmd("GET", "/screenshot");
  writeFileSync(join(shots, `${name}.png`), Buffer.from(png, "base64"));
}

const watchdog = setTimeout(() => {
  console.error("end-to-end run timed out");
  driver?.kill();
  rmSync(scratch, { recursive: true, force: true });
  process.exit(1);
}, 170000);

try {
  await launch();

  await check("the first start shows the vault picker", async () => {
    await find(".picker-screen");
    const text = await session.execute("return document.querySelector('.picker-screen').innerText;");
    for (const expected of ["Velmora", "Turn raw thinking into shipped work.", "Open Vault", "Create New Vault", "Your data, your disk. Sync optional."]) {
      if (!text.includes(expected)) throw new Error(`picker lacks ${JSON.stringify(expected)}`);
    }
    expectEqual(await session.execute("return document.documentElement.getAttribute('data-theme');"), null, "picker theme attribute");
    await screenshot("picker-light");
  });

  await check("creating a vault through the picker opens it with the starter notes", async () => {
    expectEqual(await session.executeAsync(INVOKE, ["test.answer_dialog", { path: vaultDir }]), { value: null }, "queued answer");
    await clickButton("Create New Vault");
    await find("[data-testid=app-shell]", 20000);
    const insights = readdirSync(join(vaultDir, "insights")).filter((n) => n.endsWith(".md"));
    if (insights.length === 0) throw new Error("no starter insight on disk");
    const recent = await session.eventually(async () => {
      const n = await session.execute("return document.querySelectorAll('.sidebar-section-body .sidebar-item').length;");
      if (n === 0) throw new Error("sidebar lists nothing yet");
      return n;
    });
    if (recent < 1) throw new Error("no sidebar entries");
    expectEqual(await session.execute("return localStorage.getItem('velmora-vault-path');"), vaultDir, "remembered vault");
    await waitForView("command");
    await screenshot("shell-light");
  });

  await check("the sidebar, the palette and back and forward move between views", async () => {
    await clickButton("Feed / Inbox");
    await waitForView("feed");
    await clickButton("Settings");
    await waitForView("settings");
    await keys(CTRL, "k");
    const search = await find(".palette-search");
    await session.cmd("POST", `/element/${search}/value`, { text: "graph" });
    await session.eventually(async () => {
      const entries = await session.execute("return [...document.querySelectorAll('.palette-entry')].map((e) => e.textContent);");
      expectEqual(entries, ["Go to Graph View"], "palette entries");
    });
    await screenshot("palette-light");
    await keys("\uE007"); // Enter
    await waitForView("graph");
    expectEqual(await session.execute("return document.querySelector('[data-testid=command-palette]') === null;"), true, "palette closed");
    await clickButton("Back");
    await waitForView("settings");
    await clickButton("Back");
    await waitForView("feed");
    await clickButton("Forward");
    await waitForView("settings");
    expectEqual(await session.execute("return document.querySelector('[data-testid=breadcrumb]').textContent;"), "settings", "breadcrumb");
  });

  await check("Ctrl+Shift+K does not open the palette; Escape closes it", async () => {
    await keys(CTRL, "\uE008", "K");
    await new Promise((r) => setTimeout(r, 300));
    expectEqual(await session.execute("return document.querySelector('[data-testid=command-palette]') === null;"), true, "no palette");
    await keys(CTRL, "k");
    await find("[data-testid=command-palette]");
    await keys("\uE00C"); // Escape
    await session.eventually(async () => {
      expectEqual(await session.execute("return document.querySelector('[data-testid=command-palette]') === null;"), true, "palette closed");
    });
  });

  await check("the dark theme applies at once and is remembered", async () => {
    await clickButton("Command Center");
    await waitForView("command");
    await session.click(await find("button[aria-label='Toggle theme']"));
    await session.eventually(async () => {
      expectEqual(await session.execute("return document.documentElement.getAttribute('data-theme');"), "dark", "data-theme");
    });
    expectEqual(await session.execute("return localStorage.getItem('velmora-theme');"), "dark", "stored theme");
    await screenshot("shell-dark");
    await keys(CTRL, "k");
    await find(".palette-search");
    await screenshot("palette-dark");
    await keys("\uE00C");
  });

  await check("a failed write shows the bar until it is dismissed", async () => {
    // The workspace file becomes a folder: the next navigation cannot write it (whoever runs the test).
    const workspace = join(vaultDir, ".velmora", "workspace.json");
    rmSync(workspace, { force: true });
    mkdirSync(workspace);
    try {
      await clickButton("Feed / Inbox");
      await session.eventually(async () => {
        const text = await session.text(await session.find("[data-testid=write-error-bar]"));
        if (!text.includes("⚠ Save failed — changes may not be persisted to disk.")) throw new Error(`bar reads ${JSON.stringify(text)}`);
      });
      await screenshot("write-error-dark");
      await clickButton("Dismiss");
      await session.eventually(async () => {
        expectEqual(await session.execute("return document.querySelector('[data-testid=write-error-bar]') === null;"), true, "bar gone");
      });
    } finally {
      rmSync(workspace, { recursive: true, force: true });
    }
    await clickButton("Command Center");
    await waitForView("command");
  });

  await quit();
  await launch();

  await check("a restart reopens the remembered vault in the remembered theme", async () => {
    await find("[data-testid=app-shell]", 20000);
    expectEqual(await session.execute("return document.querySelector('.picker-screen') === null;"), true, "no picker");
    await session.eventually(async () => {
      expectEqual(await session.execute("return document.documentElement.getAttribute('data-theme');"), "dark", "data-theme");
    });
    await session.click(await find("button[aria-label='Toggle theme']"));
    await session.eventually(async () => {
      expectEqual(await session.execute("return document.documentElement.getAttribute('data-theme');"), "light", "back to light");
    });
  });
} catch (error) {
  results.push({ name: "session", ok: false });
  console.log(`FAIL session\n     ${error.message}`);
} finally {
  const output = driver?.output();
  await quit();
  clearTimeout(watchdog);
  rmSync(scratch, { recursive: true, force: true });
  const passed = results.filter((r) => r.ok).length;
  const failed = results.length - passed;
  if (failed && output) console.log(`--- WebKitWebDriver output ---\n${output}`);
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}
