// The one helper module of the end-to-end tests: command-line options, a scratch folder with the program's own data
// folders, launching `velmora --automation` under WebKitWebDriver (one or several instances), driving its windows,
// the checks and their closing count. Every *.e2e.mjs file builds on this module; none keeps a copy of these helpers.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Session, startDriver } from "./webdriver.mjs";

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** WebDriver key codes used by the tests. */
export const KEY = {
  CTRL: "\uE009",
  SHIFT: "\uE008",
  ALT: "\uE00A",
  ENTER: "\uE007",
  ESCAPE: "\uE00C",
  TAB: "\uE004",
  BACKSPACE: "\uE003",
  DELETE: "\uE017",
  ARROW_DOWN: "\uE015",
  ARROW_UP: "\uE013",
};

/** Reads `--binary`, `--driver` and `--screenshots` (and any other `--name value`) from the command line. */
export function programOptions(usage) {
  const option = (name) => {
    const at = process.argv.indexOf(name);
    return at > 1 ? process.argv[at + 1] : undefined;
  };
  const binary = option("--binary");
  if (!binary) {
    console.error(`usage: ${usage} --binary <velmora> [--driver <WebKitWebDriver>] [--screenshots <folder>]`);
    process.exit(2);
  }
  if (!process.env.DISPLAY) {
    console.error("no DISPLAY: run inside scripts/test-session.sh");
    process.exit(1);
  }
  const shots = option("--screenshots");
  if (shots) mkdirSync(shots, { recursive: true });
  return { binary, driverPath: option("--driver") ?? "WebKitWebDriver", shots, option };
}

/**
 * A temporary folder for one run (`TestRun.scratch` removes it when the run ends). `installation(name)` gives a
 * fresh installation of the program inside it: its own data, configuration and cache folders (local storage lives
 * there), as the environment to start the program with.
 */
export function makeScratch(prefix) {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  return {
    dir,
    path: (...parts) => join(dir, ...parts),
    /** Makes a folder inside (with its parents) and answers its path. */
    folder(...parts) {
      const path = join(dir, ...parts);
      mkdirSync(path, { recursive: true });
      return path;
    },
    installation(name = "install", extraEnv = {}) {
      const root = join(dir, name);
      for (const sub of ["data", "config", "cache"]) mkdirSync(join(root, sub), { recursive: true });
      return {
        root,
        env: {
          ...process.env,
          XDG_DATA_HOME: join(root, "data"),
          XDG_CONFIG_HOME: join(root, "config"),
          XDG_CACHE_HOME: join(root, "cache"),
          ...extraEnv,
        },
      };
    },
    remove() {
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

/**
 * Registers a desktop handler under an installation's XDG folders that appends every address or path it is given
 * to a file, for the given MIME types (e.g. "x-scheme-handler/https", "inode/directory", "text/plain").
 * Answers a function that reads the recorded lines.
 */
export function installOpenRecorder(installation, mimeTypes) {
  const opened = join(installation.root, "opened.txt");
  const recorder = join(installation.root, "record.sh");
  writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o755 });
  mkdirSync(join(installation.root, "data/applications"), { recursive: true });
  writeFileSync(
    join(installation.root, "data/applications/velmora-e2e-recorder.desktop"),
    `[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\nExec=${recorder} %u\nMimeType=${mimeTypes.join(";")};\n`,
  );
  writeFileSync(
    join(installation.root, "config/mimeapps.list"),
    `[Default Applications]\n${mimeTypes.map((t) => `${t}=velmora-e2e-recorder.desktop`).join("\n")}\n`,
  );
  return () => (existsSync(opened) ? readFileSync(opened, "utf8").split("\n").filter(Boolean) : []);
}

// Compares JSON values; object members in any order.
const canonical = (v) =>
  Array.isArray(v)
    ? v.map(canonical)
    : v && typeof v === "object"
      ? Object.fromEntries(Object.keys(v).sort().map((k) => [k, canonical(v[k])]))
      : v;

export function expectEqual(actual, expected, what) {
  const a = JSON.stringify(canonical(actual));
  const e = JSON.stringify(canonical(expected));
  if (a !== e) throw new Error(`${what}: expected ${e}, got ${a}`);
}

export function expectTrue(condition, what) {
  if (!condition) throw new Error(what);
}

/**
 * The checks of one test file and their closing line "N passed, N failed", which CTest's output shows. A watchdog
 * ends a hung run: it calls every registered clean-up (programs, scratch folders) and exits with 1.
 */
export class TestRun {
  constructor({ timeoutMs }) {
    this.results = [];
    this.cleanups = [];
    this.watchdog = setTimeout(() => {
      console.error("end-to-end run timed out");
      for (const fn of [...this.cleanups].reverse()) {
        try {
          fn(true);
        } catch {
          // best effort while giving up
        }
      }
      process.exit(1);
    }, timeoutMs);
  }

  /** `fn(hung)` runs at the end of the run, or with hung = true when the watchdog fires. */
  onCleanup(fn) {
    this.cleanups.push(fn);
  }

  /** A scratch folder (see makeScratch) that is removed when the run ends. */
  scratch(prefix) {
    const scratch = makeScratch(prefix);
    this.onCleanup(() => scratch.remove());
    return scratch;
  }

  async check(name, fn) {
    try {
      await fn();
      this.results.push({ name, ok: true });
      console.log(`ok   ${name}`);
      return true;
    } catch (error) {
      this.results.push({ name, ok: false });
      console.log(`FAIL ${name}\n     ${error.stack ?? error.message}`);
      return false;
    }
  }

  fail(name, error) {
    this.results.push({ name, ok: false });
    console.log(`FAIL ${name}\n     ${error.stack ?? error.message}`);
  }

  /** Runs the clean-ups, prints the count and exits: 1 when a check failed. */
  async finish(programs = []) {
    const failed = this.results.filter((r) => !r.ok).length;
    for (const program of programs) {
      if (failed && program.driverOutput()) console.log(`--- WebKitWebDriver output (${program.name}) ---\n${program.driverOutput()}`);
    }
    for (const fn of [...this.cleanups].reverse()) {
      try {
        await fn(false);
      } catch (error) {
        this.fail("clean-up", error);
      }
    }
    clearTimeout(this.watchdog);
    const passed = this.results.filter((r) => r.ok).length;
    const total = this.results.length - passed;
    console.log(`${passed} passed, ${total} failed`);
    process.exit(total ? 1 : 0);
  }
}

// Calls a command through the page's bridge; answers {value} or {error}.
const INVOKE = `
  const [cmd, args, done] = arguments;
  window.__VELMORA__.invoke(cmd, args).then((value) => done({ value }), (error) => done({ error: String(error) }));`;

/**
 * The program's two windows by the label each page reports ("main", "floating-capture"), once both exist and their
 * pages hold the bridge. The session is left on the last window looked at.
 */
export async function windowsByLabel(session, ms = 20000) {
  const found = await session.eventually(async () => {
    const h = await session.handles();
    if (h.length !== 2) throw new Error(`window handles: ${JSON.stringify(h)}`);
    return h;
  }, ms);
  const handles = {};
  for (const handle of found) {
    await session.switchTo(handle);
    const label = await session.eventually(async () => {
      const l = await session.execute("return window.__VELMORA__ ? window.__VELMORA__.label : null;");
      if (!l) throw new Error("no bridge in the page yet");
      return l;
    }, ms);
    handles[label] = handle;
  }
  return handles;
}

/**
 * One running instance of the program, driven through its own WebKitWebDriver. Several may run side by side, each
 * with its own installation folders.
 */
export class Program {
  constructor(name, driver, session, handles, shots) {
    this.name = name;
    this.driver = driver;
    this.session = session;
    this.mainHandle = handles.main;
    this.floatingHandle = handles["floating-capture"];
    this.shots = shots;
  }

  /**
   * Starts the program with `--automation` (plus `args`) in `env` and switches to its main window once both
   * windows have their bridge. `clock` (an ISO 8601 text or milliseconds) pins the interface's clock: it starts at
   * that instant and runs on, so weekday- and date-dependent screens are reproducible.
   */
  static async launch({ binary, driverPath, env, args = [], name = "velmora", shots, clock }) {
    const clockArgs = clock === undefined ? [] : [`--clock=${typeof clock === "number" ? clock : Date.parse(clock)}`];
    const driver = await startDriver(driverPath, env);
    try {
      const session = await Session.create(driver.base, {
        alwaysMatch: { "webkitgtk:browserOptions": { binary, args: ["--automation", ...clockArgs, ...args] } },
      });
      const handles = await windowsByLabel(session);
      if (!handles.main || !handles["floating-capture"]) throw new Error(`window labels: ${Object.keys(handles)}`);
      await session.switchTo(handles.main);
      return new Program(name, driver, session, handles, shots);
    } catch (error) {
      await driver.stop();
      throw error;
    }
  }

  driverOutput() {
    return this.driver?.output() ?? "";
  }

  /** Ends the session and the program; safe to call twice. `hung` kills at once. */
  async quit(hung = false) {
    const { session, driver } = this;
    this.session = undefined;
    this.driver = undefined;
    if (hung) {
      driver?.kill();
      return;
    }
    if (session) await session.delete().catch(() => {});
    if (driver) await driver.stop();
  }

  // --- windows and commands ---------------------------------------------------------------------------------

  toMain() {
    return this.session.switchTo(this.mainHandle);
  }

  toFloating() {
    return this.session.switchTo(this.floatingHandle);
  }

  /** Calls a host command from the current window; answers {value} or {error}. */
  invoke(cmd, args = {}) {
    return this.session.executeAsync(INVOKE, [cmd, args]);
  }

  /** Queues the answer of the next folder or file chooser (`null`: cancelled). */
  async answerPath(path) {
    expectEqual(await this.invoke("test.answer_dialog", { path }), { value: null }, "queued chooser answer");
  }

  /** Queues the answer of the next OK/Cancel box. */
  async answerChoice(ok) {
    expectEqual(await this.invoke("test.answer_dialog", { ok }), { value: null }, "queued message answer");
  }

  execute(script, args = []) {
    return this.session.execute(script, args);
  }

  executeAsync(script, args = []) {
    return this.session.executeAsync(script, args);
  }

  eventually(fn, ms) {
    return this.session.eventually(fn, ms);
  }

  // --- the page ---------------------------------------------------------------------------------------------

  find(css, ms) {
    return this.session.eventually(() => this.session.find(css), ms);
  }

  exists(css) {
    return this.session.execute("return document.querySelector(arguments[0]) !== null;", [css]);
  }

  attribute(css, name) {
    return this.session.execute(
      "const e = document.querySelector(arguments[0]); return e && e.getAttribute(arguments[1]);",
      [css, name],
    );
  }

  /** The visible text of the first element matching `css` (null when there is none). */
  textOf(css) {
    return this.session.execute("const e = document.querySelector(arguments[0]); return e ? e.innerText : null;", [css]);
  }

  /** The visible texts of every element matching `css`, in document order. */
  textsOf(css) {
    return this.session.execute("return [...document.querySelectorAll(arguments[0])].map((e) => e.innerText);", [css]);
  }

  shownView() {
    return this.attribute("main.shell-view", "data-view");
  }

  async waitForView(view, ms) {
    await this.session.eventually(async () => {
      const shown = await this.shownView();
      if (shown !== view) throw new Error(`view ${shown}, expected ${view}`);
    }, ms);
  }

  /** Waits until `fn` answers without throwing, e.g. until a file on disk holds what a check expects. */
  async waitUntil(fn, ms = 10000) {
    return this.session.eventually(fn, ms);
  }

  /**
   * Clicks the button whose label (its sidebar label, its trimmed text or its aria-label) is `text`; `within`
   * narrows the search to the first element matching that selector. Waits until such a button exists. `inPage`
   * clicks it from the page itself rather than at its place on the screen: for rows that a reload may move between
   * finding the button and the click, where a click by position would land on the row that moved in.
   */
  async clickButton(text, { within, ms, inPage = false } = {}) {
    const id = await this.session.eventually(async () => {
      const marked = await this.session.execute(
        `const [text, within] = arguments;
         const root = within ? document.querySelector(within) : document;
         if (!root) return false;
         const b = [...root.querySelectorAll("button")].find((b) => {
           const label = b.querySelector(".sidebar-item-label");
           return (label ? label.textContent : b.textContent).trim() === text || b.getAttribute("aria-label") === text;
         });
         if (!b) return false;
         document.querySelectorAll("[data-e2e-target]").forEach((e) => e.removeAttribute("data-e2e-target"));
         b.setAttribute("data-e2e-target", "1");
         return true;`,
        [text, within ?? null],
      );
      if (!marked) throw new Error(`no button ${text}${within ? ` in ${within}` : ""}`);
      return inPage ? null : this.session.find("[data-e2e-target]");
    }, ms);
    if (inPage) await this.session.execute('document.querySelector("[data-e2e-target]").click();');
    else await this.session.click(id);
  }

  /** Clicks the first element matching `css`, waiting until it exists. */
  async click(css, ms) {
    await this.session.click(await this.find(css, ms));
  }

  /** Types `text` into the element matching `css` (an input, a text area or an editable field). */
  async type(css, text) {
    const element = await this.find(css);
    await this.session.cmd("POST", `/element/${element}/value`, { text });
  }

  /**
   * Sets the value of the input, text area or select matching `css` as a user's edit would, firing its input and
   * change events: for fields that keys cannot fill reliably, such as date fields and selects.
   */
  async setValue(css, value) {
    await this.find(css);
    await this.execute(
      `const [css, value] = arguments;
       const e = document.querySelector(css);
       const proto = e instanceof HTMLSelectElement ? HTMLSelectElement.prototype
         : e instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
       Object.getOwnPropertyDescriptor(proto, "value").set.call(e, value);
       e.dispatchEvent(new Event("input", { bubbles: true }));
       e.dispatchEvent(new Event("change", { bubbles: true }));`,
      [css, value],
    );
  }

  /** Empties an input or text area. */
  async clear(css) {
    const element = await this.find(css);
    await this.session.cmd("POST", `/element/${element}/clear`, {});
  }

  /** Presses the keys together (e.g. KEY.CTRL, "k"), then releases them in reverse order. */
  async keys(...sequence) {
    const down = sequence.map((value) => ({ type: "keyDown", value }));
    const up = [...sequence].reverse().map((value) => ({ type: "keyUp", value }));
    await this.session.cmd("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions: [...down, ...up] }] });
  }

  /** Sets the theme through the top bar's switch until the document carries `theme` ("light" or "dark"). */
  async setTheme(theme) {
    const current = await this.execute("return document.documentElement.getAttribute('data-theme') || 'light';");
    if (current === theme) return;
    await this.click("button[aria-label='Toggle theme']");
    await this.session.eventually(async () => {
      const now = await this.execute("return document.documentElement.getAttribute('data-theme') || 'light';");
      if (now !== theme) throw new Error(`theme ${now}, expected ${theme}`);
    });
  }

  /** Saves a screenshot of the current window as `<name>.png` when the run was given --screenshots. */
  async screenshot(name) {
    if (!this.shots) return;
    // Let fade-in animations end and two frames be drawn before the window is captured.
    await this.session.executeAsync(`const done = arguments[0];
      document.fonts.ready.then(() => setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(() => done(null))), 500));`);
    const png = await this.session.cmd("GET", "/screenshot");
    writeFileSync(join(this.shots, `${name}.png`), Buffer.from(png, "base64"));
  }

  // --- vaults -----------------------------------------------------------------------------------------------

  /** Creates a vault in the (existing, empty) folder `dir` through the picker and waits for the shell. */
  async createVault(dir) {
    await this.find(".picker-screen", 20000);
    await this.answerPath(dir);
    await this.clickButton("Create New Vault");
    await this.find("[data-testid=app-shell]", 20000);
    await this.waitForView("command", 20000);
  }

  /** Opens the existing vault `dir` through the picker's "Open Vault" and waits for the shell. */
  async openVault(dir) {
    await this.find(".picker-screen", 20000);
    await this.answerPath(dir);
    await this.clickButton("Open Vault");
    await this.find("[data-testid=app-shell]", 20000);
  }

  /** Goes to a view through its sidebar entry and waits until it shows. */
  async goTo(sidebarLabel, view) {
    await this.clickButton(sidebarLabel, { within: "nav" });
    await this.waitForView(view);
  }
}

/**
 * The loopback S3 server that the test's fixture started (moto, without authentication), read from the
 * `server.conf` its start script wrote into `dir`. Programs reach it through VELMORA_TEST_S3_ENDPOINT; the test
 * reads and writes the bucket directly with plain requests.
 */
export class S3TestServer {
  constructor(dir) {
    const conf = Object.fromEntries(
      readFileSync(join(dir, "server.conf"), "utf8")
        .split("\n")
        .filter((line) => line.includes("="))
        .map((line) => [line.slice(0, line.indexOf("=")), line.slice(line.indexOf("=") + 1)]),
    );
    this.endpoint = conf.endpoint;
    this.accessKey = conf.access_key;
    this.secretKey = conf.secret_key;
  }

  /** The environment entries that point a program's object store at this server. */
  programEnv() {
    return { VELMORA_TEST_S3_ENDPOINT: this.endpoint };
  }

  async createBucket(bucket) {
    const response = await fetch(`${this.endpoint}/${bucket}`, { method: "PUT" });
    if (!response.ok) throw new Error(`creating bucket ${bucket}: HTTP ${response.status}`);
  }

  async putObject(bucket, key, body) {
    const response = await fetch(`${this.endpoint}/${bucket}/${key}`, { method: "PUT", body });
    if (!response.ok) throw new Error(`PUT ${bucket}/${key}: HTTP ${response.status}`);
  }

  async deleteObject(bucket, key) {
    // moto refuses an anonymous deletion but checks no signature: any credential of the signed form will do.
    const authorization = `AWS4-HMAC-SHA256 Credential=${this.accessKey}/20260101/us-east-1/s3/aws4_request, SignedHeaders=host, Signature=0`;
    const response = await fetch(`${this.endpoint}/${bucket}/${key}`, { method: "DELETE", headers: { Authorization: authorization } });
    if (!response.ok) throw new Error(`DELETE ${bucket}/${key}: HTTP ${response.status}`);
  }

  /** Every key of the bucket (first 1000; the tests' buckets stay far smaller). */
  async listKeys(bucket) {
    const response = await fetch(`${this.endpoint}/${bucket}?list-type=2`);
    if (!response.ok) throw new Error(`LIST ${bucket}: HTTP ${response.status}`);
    return [...(await response.text()).matchAll(/<Key>([^<]*)<\/Key>/g)].map((m) => m[1]);
  }
}

/**
 * Presses keys on the X display as a person would, with xdotool (e.g. "ctrl+shift+c"), after giving the input focus
 * to a window titled `windowName`: a global shortcut's grab never fires while the focus is None.
 */
export function desktopKeys(combo, windowName = "^Velmora$") {
  const [window] = execFileSync("xdotool", ["search", "--sync", "--onlyvisible", "--name", windowName], { encoding: "utf8" }).trim().split("\n");
  execFileSync("xdotool", ["windowfocus", "--sync", window]);
  execFileSync("xdotool", ["key", "--clearmodifiers", combo]);
}

/** Launches a program for a run and registers its shut-down with the run. */
export async function launchFor(run, options) {
  const program = await Program.launch(options);
  run.onCleanup((hung) => program.quit(hung));
  return program;
}
