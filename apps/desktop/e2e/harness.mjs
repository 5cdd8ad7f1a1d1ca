// The one helper module of the end-to-end tests: command-line options, a scratch folder with the program's own data
// folders, launching `velmora --automation` under WebKitWebDriver (one or several instances), driving its windows,
// the checks and their closing count. Every *.e2e.mjs file builds on this module; none keeps a copy of these helpers.
//
// On a busy machine every step may wait its turn for the CPU, so no step acts on a state it has not seen: a field is
// typed into once it has the focus, emptied through the page rather than by a select-all keystroke, and read back.
// When the program dies under a test, the run says so and prints its output and the backtrace of its core dump.
import { execFileSync } from "node:child_process";
import net from "node:net";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { backtraceOf, childrenRunning, coreDumps, groupMembersRunning, isAlive, startOwnDisplay } from "./processes.mjs";
import { whileStarting } from "./launchLock.mjs";
import { Session, WAIT_MS, startDriver } from "./webdriver.mjs";

export { WAIT_MS };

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

/**
 * Reads `--binary`, `--driver` and `--screenshots` (and any other `--name value`) from the command line, and starts
 * the run's own X display: runs side by side share the test session's bus and keyring, never a display.
 */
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
  if (!process.env.DBUS_SESSION_BUS_ADDRESS) {
    console.error("no session bus: run inside scripts/test-session.sh");
    process.exit(1);
  }
  startOwnDisplay();
  const shots = option("--screenshots");
  if (shots) mkdirSync(shots, { recursive: true });
  // The program starts in a folder of its own (see Program.launch): a relative path would no longer lead to it.
  return { binary: resolve(binary), driverPath: option("--driver") ?? "WebKitWebDriver", shots, option };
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
    this.startedAt = Date.now();
    this.timeoutMs = timeoutMs;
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
    // How close the run came to its time limit, for a busy machine's runs.
    console.log(`the run took ${Math.round((Date.now() - this.startedAt) / 1000)} s of its ${this.timeoutMs / 1000} s limit`);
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
export async function windowsByLabel(session, ms = WAIT_MS) {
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
  constructor(name, launched, handles, shots) {
    this.name = name;
    this.launched = launched;
    this.driver = launched.driver;
    this.session = launched.session;
    this.pid = launched.pid;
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
    // The program's working folder: a core dump of the program or of its web processes lands here.
    const folder = mkdtempSync(join(tmpdir(), `velmora-e2e-${name}-`));
    const launched = { driver: undefined, binary, folder, pid: undefined, session: undefined };
    const explain = (error) => Program.explainFailure(launched, name, error);
    try {
      await whileStarting(async () => {
        launched.driver = await startDriver(driverPath, env, folder);
        launched.session = await Session.create(launched.driver.base, {
          alwaysMatch: { "webkitgtk:browserOptions": { binary, args: ["--automation", ...clockArgs, ...args] } },
        }).catch(async (error) => {
          throw await explain(error);
        });
      });
      [launched.pid] = childrenRunning(launched.driver.pid, binary);
      launched.session.explainFailure = explain;
      const handles = await windowsByLabel(launched.session);
      if (!handles.main || !handles["floating-capture"]) throw new Error(`window labels: ${Object.keys(handles)}`);
      await launched.session.switchTo(handles.main);
      return new Program(name, launched, handles, shots);
    } catch (error) {
      await launched.driver?.stop();
      rmSync(folder, { recursive: true, force: true });
      throw error;
    }
  }

  /**
   * The error to throw for a failed command: the command's own while the program runs; once the program is gone
   * (a driver that lost it answers "invalid session id"), one that says so, after printing the program's output
   * and the backtrace of its core dump once.
   */
  static async explainFailure(launched, name, error) {
    if (!launched.gone) {
      if (!(await Program.ended(launched, error))) {
        if (!/invalid session id/i.test(error.message) || launched.pid === undefined) return error;
        // The driver dropped the session of a program that still runs: nothing later in this session can work.
        const lost = new Error(`${error.message}\n     the driver lost its session while the program ${name} (pid ${launched.pid}) still runs: its output is printed above`);
        console.log(Program.outputReport(launched, name, "lost its driver's session"));
        lost.final = true;
        return lost;
      }
      launched.gone = true;
      console.log(Program.deathReport(launched, name));
    }
    return Program.goneError(launched, name, error);
  }

  // Whether the program has ended. A driver that lost it answers "invalid session id" (or no longer answers); a
  // crashing program takes a moment to write its core and end, so that answer waits for it a little.
  static async ended(launched, error) {
    const lost = /invalid session id|fetch failed|ECONNREFUSED|ECONNRESET|socket hang up/i.test(error.message);
    if (launched.pid === undefined) return lost || coreDumps(launched.folder).length > 0;
    const deadline = Date.now() + (lost ? 10000 : 0);
    while (isAlive(launched.pid)) {
      if (Date.now() >= deadline) return false;
      await sleep(200);
    }
    return true;
  }

  static goneError(launched, name, error) {
    const gone = new Error(`${error.message}\n     the program ${name}${launched.pid ? ` (pid ${launched.pid})` : ""} is gone: its output and backtrace are printed above`);
    gone.final = true;
    return gone;
  }

  /** The program's output (its standard error, with its driver's lines) and the backtrace of every core dump. */
  static deathReport(launched, name) {
    const cores = coreDumps(launched.folder);
    const parts = [`==== the program ${name}${launched.pid ? ` (pid ${launched.pid})` : ""} died or crashed during the test ====`];
    if (cores.length === 0) parts.push("(no core dump: it ended without a crash signal, or was killed)");
    for (const core of cores) parts.push(`--- backtrace of ${core} (gdb) ---`, backtraceOf(core));
    parts.push(Program.outputOf(launched), "==== end of the report ====");
    return parts.join("\n");
  }

  /** The program's output, for a program that still runs but can no longer be driven. */
  static outputReport(launched, name, what) {
    return [`==== the program ${name} (pid ${launched.pid}) ${what} ====`, Program.outputOf(launched), "==== end of the report ===="].join("\n");
  }

  static outputOf(launched) {
    const output = launched.driver.output().trimEnd();
    const lines = output ? output.split("\n") : [];
    const heading = `--- output of the program and its driver (${lines.length > 300 ? "last 300 lines" : lines.length ? "all of it" : "none"}) ---`;
    return lines.length ? `${heading}\n${lines.slice(-300).join("\n")}` : heading;
  }

  driverOutput() {
    return this.driver?.output() ?? "";
  }

  /**
   * Ends the session and waits for the program to end on its own (it writes its local storage and files on the
   * way out) before its driver and anything left in the driver's process group are ended; safe to call twice.
   * `hung` kills at once. A program that crashed on the way out fails the call with its report.
   */
  async quit(hung = false) {
    const { session, driver, launched, pid } = this;
    this.session = undefined;
    this.driver = undefined;
    if (!driver) return;
    if (hung) {
      driver.kill();
      rmSync(launched.folder, { recursive: true, force: true });
      return;
    }
    if (session) await session.delete().catch(() => {});
    // The program ends first; its web and network processes end after it, writing out what they hold (local
    // storage among it): killing them earlier loses that.
    const deadline = Date.now() + 60000;
    while (pid !== undefined && isAlive(pid) && Date.now() < deadline) await sleep(100);
    const stillRunning = pid !== undefined && isAlive(pid);
    while (!stillRunning && groupMembersRunning(driver.pid).length > 0 && Date.now() < deadline) await sleep(100);
    // A core dump that no failed command has reported yet: the program, or one of its web processes, crashed.
    const crashed = !launched.gone && coreDumps(launched.folder).length > 0;
    const report = crashed ? Program.deathReport(launched, this.name) : "";
    await driver.stop();
    rmSync(launched.folder, { recursive: true, force: true });
    if (crashed) {
      console.log(report);
      throw new Error(`the program ${this.name} or one of its web processes crashed: the output and backtrace are printed above`);
    }
    if (stillRunning) throw new Error(`the program ${this.name} (pid ${pid}) did not end within 60 s of its session's end`);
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
  async waitUntil(fn, ms = WAIT_MS) {
    return this.session.eventually(fn, ms);
  }

  /**
   * Clicks the button whose label (its sidebar label, its trimmed text or its aria-label) is `text`; `within`
   * narrows the search to the first element matching that selector. Waits until such a button exists. `inPage`
   * clicks it from the page itself rather than at its place on the screen: for rows that a reload may move between
   * finding the button and the click, where a click by position would land on the row that moved in.
   */
  async clickButton(text, { within, ms, inPage = false } = {}) {
    // In the page, the button is found and clicked in one script: a re-render between two commands could replace
    // the button that was found.
    const id = await this.session.eventually(async () => {
      const marked = await this.session.execute(
        `const [text, within, inPage] = arguments;
         const root = within ? document.querySelector(within) : document;
         if (!root) return false;
         const b = [...root.querySelectorAll("button")].find((b) => {
           const label = b.querySelector(".sidebar-item-label");
           return (label ? label.textContent : b.textContent).trim() === text || b.getAttribute("aria-label") === text;
         });
         if (!b) return false;
         if (inPage) {
           b.click();
           return true;
         }
         document.querySelectorAll("[data-e2e-target]").forEach((e) => e.removeAttribute("data-e2e-target"));
         b.setAttribute("data-e2e-target", "1");
         return true;`,
        [text, within ?? null, inPage],
      );
      if (!marked) throw new Error(`no button ${text}${within ? ` in ${within}` : ""}`);
      return inPage ? null : this.session.find("[data-e2e-target]");
    }, ms);
    if (!inPage) await this.session.click(id);
  }

  /** Clicks the first element matching `css`, waiting until it exists. */
  async click(css, ms) {
    await this.session.click(await this.find(css, ms));
  }

  /**
   * Types `text` into the element matching `css` (an input, a text area or a rich-text field), after what it
   * already holds. An input or text area takes the focus and the keys from the driver in one command. A rich-text
   * field is first given the focus at the end of its text through its editor, and the keys go out only once the
   * page shows the caret there: keys sent while the editor still settles its selection can land outside its text
   * and be lost.
   */
  async type(css, text) {
    const element = await this.find(css);
    if (!(await this.execute("return document.querySelector(arguments[0]).isContentEditable;", [css]))) {
      await this.session.cmd("POST", `/element/${element}/value`, { text });
      return;
    }
    await this.session.eventually(async () => {
      const ready = await this.execute(
        `const root = document.querySelector(arguments[0]);
         const inText = () => {
           const s = getSelection();
           return document.activeElement === root && s.rangeCount > 0 && s.anchorNode !== root && root.contains(s.anchorNode);
         };
         if (root.editor) root.editor.commands.focus("end");
         else root.focus();
         return inText();`,
        [css],
      );
      if (!ready) throw new Error(`${css} has no caret in its text`);
    });
    const keys = [...text].flatMap((value) => [{ type: "keyDown", value }, { type: "keyUp", value }]);
    await this.session.cmd("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions: keys }] });
  }

  /** The value of the input, text area or select matching `css`. */
  valueOf(css) {
    return this.execute("const e = document.querySelector(arguments[0]); return e ? e.value : null;", [css]);
  }

  /** Waits until the field matching `css` holds `value`. */
  async waitForValue(css, value, ms) {
    await this.session.eventually(async () => expectEqual(await this.valueOf(css), value, `value of ${css}`), ms);
  }

  /** Gives the element matching `css` the focus with a click and waits until the page shows that it has it. */
  async focus(css) {
    await this.click(css);
    await this.session.eventually(async () => {
      const focused = await this.execute(
        `const e = document.querySelector(arguments[0]);
         if (!e) return false;
         if (e === document.activeElement || e.contains(document.activeElement)) return true;
         e.focus();
         return e === document.activeElement || e.contains(document.activeElement);`,
        [css],
      );
      if (!focused) throw new Error(`${css} does not take the focus`);
    });
  }

  /**
   * Replaces the text of an input or text area as a user's edit would: the field takes the focus, is emptied
   * through the page (with the input event a keystroke would give), and `text` is typed; each step waits until
   * the page shows the state the step before left. The field keeps the focus.
   */
  async replaceText(css, text) {
    await this.focus(css);
    await this.clear(css);
    if (text !== "") await this.type(css, text);
    await this.waitForValue(css, text);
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

  /** Empties an input or text area through the page, firing the input event a keystroke would, and waits until it is empty. */
  async clear(css) {
    await this.find(css);
    await this.execute(
      `const e = document.querySelector(arguments[0]);
       const proto = e instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
       Object.getOwnPropertyDescriptor(proto, "value").set.call(e, "");
       e.dispatchEvent(new Event("input", { bubbles: true }));`,
      [css],
    );
    await this.waitForValue(css, "");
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
    await this.find(".picker-screen");
    await this.answerPath(dir);
    await this.clickButton("Create New Vault");
    await this.find("[data-testid=app-shell]");
    await this.waitForView("command");
  }

  /** Opens the existing vault `dir` through the picker's "Open Vault" and waits for the shell. */
  async openVault(dir) {
    await this.find(".picker-screen");
    await this.answerPath(dir);
    await this.clickButton("Open Vault");
    await this.find("[data-testid=app-shell]");
  }

  /** Goes to a view through its sidebar entry and waits until it shows. */
  async goTo(sidebarLabel, view) {
    await this.clickButton(sidebarLabel, { within: "nav" });
    await this.waitForView(view);
  }

  // --- sync -------------------------------------------------------------------------------------------------

  /** Opens Settings → Sync. */
  async openSyncSettings() {
    if ((await this.shownView()) !== "settings") await this.goTo("Settings", "settings");
    await this.click("[data-section=sync]");
    await this.find("[data-testid=settings-sync]");
  }

  /** Empties the sync setup field labelled `label` (wizard or pairing form) and types `text` into it. */
  async fillSyncField(label, text) {
    const xpath = `//label[span[@class='wizard-field-label' and text()='${label}']]/input`;
    const id = await this.eventually(async () => {
      const found = await this.session.cmd("POST", "/element", { using: "xpath", value: xpath });
      return Object.values(found)[0];
    });
    await this.session.cmd("POST", `/element/${id}/clear`, {});
    if (text !== "") await this.session.cmd("POST", `/element/${id}/value`, { text });
  }

  /** Joins another device's vault through the pairing form with the address and code that device shows. */
  async joinByPairingCode(address, token, passphrase) {
    await this.openSyncSettings();
    await this.click(".wizard-card:nth-child(1)");
    await this.fillSyncField("Device address", address);
    await this.fillSyncField("Token", token);
    await this.clickButton("Next →");
    await this.fillSyncField("Passphrase", passphrase);
    await this.fillSyncField("Confirm passphrase", passphrase);
    await this.clickButton("Connect ✓");
  }

  /** Starts background sync of `vault` with the usual periods (a pass every 5 s, 2 s of quiet), or stops it. */
  async setBackgroundSync(vault, on) {
    const [intervalSecs, debounceSecs] = on ? [5, 2] : [0, 0];
    expectEqual(await this.invoke("set_auto_sync", { vaultPath: vault, intervalSecs }), { value: null }, `${this.name}'s poller`);
    expectEqual(await this.invoke("set_file_watch", { vaultPath: vault, debounceSecs }), { value: null }, `${this.name}'s watcher`);
  }
}

/** Every file below `dir`, vault-relative with "/" separators. */
export function vaultFiles(dir) {
  return readdirSync(dir, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => join(entry.parentPath ?? entry.path, entry.name).slice(dir.length + 1).replaceAll("\\", "/"));
}

/** The conflict copies sync left below `dir`, vault-relative. */
export const conflictCopiesIn = (dir) => vaultFiles(dir).filter((path) => path.includes(" (conflict,"));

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
    const response = await fetch(`${this.endpoint}/${bucket}/${key}`, { method: "DELETE", headers: { Authorization: this.anyAuthorization() } });
    if (!response.ok) throw new Error(`DELETE ${bucket}/${key}: HTTP ${response.status}`);
  }

  /** Empties the bucket and removes it, as a user deleting it in the provider's console would. */
  async deleteBucket(bucket) {
    for (const key of await this.listKeys(bucket)) await this.deleteObject(bucket, key);
    const response = await fetch(`${this.endpoint}/${bucket}`, { method: "DELETE", headers: { Authorization: this.anyAuthorization() } });
    if (!response.ok) throw new Error(`DELETE ${bucket}: HTTP ${response.status}`);
  }

  // moto refuses an anonymous deletion but checks no signature: any credential of the signed form will do.
  anyAuthorization() {
    return `AWS4-HMAC-SHA256 Credential=${this.accessKey}/20260101/us-east-1/s3/aws4_request, SignedHeaders=host, Signature=0`;
  }

  /** Every key of the bucket (first 1000; the tests' buckets stay far smaller). */
  async listKeys(bucket) {
    const response = await fetch(`${this.endpoint}/${bucket}?list-type=2`);
    if (!response.ok) throw new Error(`LIST ${bucket}: HTTP ${response.status}`);
    return [...(await response.text()).matchAll(/<Key>([^<]*)<\/Key>/g)].map((m) => m[1]);
  }
}

/**
 * A loopback TCP proxy in front of the test's S3 server that a test switches between three ways of behaving, as a
 * network and a server can: "pass" forwards every connection; "refuse" closes each connection as it comes, as a
 * server that is down behind a gateway does; "hang" takes the connection and what is sent on it and never answers,
 * as a server that stopped working does. A switch ends every connection open at that moment, so no request keeps
 * the way it had. Programs reach it through `programEnv()`.
 */
export class SwitchableProxy {
  constructor(upstream) {
    const url = new URL(upstream);
    this.upstreamHost = url.hostname;
    this.upstreamPort = Number(url.port);
    this.mode = "pass";
    this.sockets = new Set();
  }

  async start() {
    this.server = net.createServer((client) => this.accept(client));
    await new Promise((resolve, reject) => {
      this.server.once("error", reject);
      this.server.listen(0, "127.0.0.1", resolve);
    });
    this.endpoint = `http://127.0.0.1:${this.server.address().port}`;
    return this;
  }

  programEnv() {
    return { VELMORA_TEST_S3_ENDPOINT: this.endpoint };
  }

  /** "pass", "refuse" or "hang". */
  switchTo(mode) {
    this.mode = mode;
    for (const socket of this.sockets) socket.destroy();
    this.sockets.clear();
  }

  track(socket) {
    this.sockets.add(socket);
    socket.on("close", () => this.sockets.delete(socket));
    socket.on("error", () => socket.destroy());
  }

  accept(client) {
    this.track(client);
    if (this.mode === "refuse") {
      client.destroy();
      return;
    }
    if (this.mode === "hang") {
      client.resume();
      return;
    }
    const upstream = net.connect(this.upstreamPort, this.upstreamHost);
    this.track(upstream);
    client.on("close", () => upstream.destroy());
    upstream.on("close", () => client.destroy());
    client.pipe(upstream);
    upstream.pipe(client);
  }

  async stop() {
    this.switchTo("refuse");
    await new Promise((resolve) => this.server?.close(resolve) ?? resolve());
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
