// A minimal W3C WebDriver client over Node's built-in fetch, and the WebKitWebDriver process it talks to.
import { spawn } from "node:child_process";
import net from "node:net";

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * How long a step waits for the state it acts on unless it names a longer time: about ten times what the slowest
 * ordinary step needs on a quiet machine (a view's code fetched and drawn, a change seen by the 3 s change poll and
 * written), so a machine whose every core is kept busy still gets there. Only a step that fails waits this long.
 */
export const WAIT_MS = 60000;

// Starts WebKitWebDriver on a free loopback port and waits until it answers /status. The driver gets a process
// group of its own, which the program it launches (and that program's web processes) join, so stop() and kill()
// can end them all. `env` is the environment of the driver and of the program; `cwd` their working folder, where a
// crashing one leaves its core dump (core dumps are allowed for all of them).
export async function startDriver(driverPath, env = process.env, cwd = undefined) {
  const port = await freePort();
  const child = spawn("bash", ["-c", 'ulimit -c unlimited 2>/dev/null; exec "$0" "$@"', driverPath, `--port=${port}`], {
    stdio: ["ignore", "pipe", "pipe"],
    detached: true,
    env,
    cwd,
  });
  const killGroup = (signal) => {
    try {
      process.kill(-child.pid, signal);
    } catch {
      // the group is gone already
    }
  };
  let output = "";
  child.stdout.on("data", (d) => (output += d));
  child.stderr.on("data", (d) => (output += d));
  const exited = new Promise((resolve) => child.on("exit", resolve));
  const base = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + WAIT_MS;
  for (;;) {
    try {
      const r = await fetch(`${base}/status`);
      if (r.ok) break;
    } catch {
      // not listening yet
    }
    if (child.exitCode !== null || Date.now() > deadline) {
      killGroup("SIGKILL");
      throw new Error(`WebKitWebDriver did not start:\n${output}`);
    }
    await sleep(100);
  }
  return {
    base,
    pid: child.pid,
    output: () => output,
    async stop() {
      if (child.exitCode === null) {
        child.kill("SIGTERM");
        const timer = setTimeout(() => killGroup("SIGKILL"), 5000);
        await exited;
        clearTimeout(timer);
      }
      killGroup("SIGKILL"); // anything the driver left behind
    },
    // For a hung run: ends the driver, the program and its web processes at once.
    kill() {
      killGroup("SIGKILL");
    },
  };
}

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
    // Turns the error of a failed command into the one to throw (e.g. one that says the program died).
    this.explainFailure = async (error) => error;
  }

  static async create(base, capabilities) {
    const value = await request(base, "POST", "/session", { capabilities });
    return new Session(base, value.sessionId);
  }

  async cmd(method, path, body) {
    try {
      return await request(this.base, method, `/session/${this.id}${path}`, body);
    } catch (error) {
      throw await this.explainFailure(error);
    }
  }

  handles() { return this.cmd("GET", "/window/handles"); }
  switchTo(handle) { return this.cmd("POST", "/window", { handle }); }
  url() { return this.cmd("GET", "/url"); }
  title() { return this.cmd("GET", "/title"); }
  execute(script, args = []) { return this.cmd("POST", "/execute/sync", { script, args }); }
  executeAsync(script, args = []) { return this.cmd("POST", "/execute/async", { script, args }); }
  async find(css) {
    const value = await this.cmd("POST", "/element", { using: "css selector", value: css });
    return Object.values(value)[0];
  }
  text(element) { return this.cmd("GET", `/element/${element}/text`); }
  click(element) { return this.cmd("POST", `/element/${element}/click`, {}); }
  delete() { return request(this.base, "DELETE", `/session/${this.id}`); }

  // Retries `fn` until it succeeds or `ms` pass; the last error is thrown at once when it is final (the program
  // under test is gone). The bound is for a busy machine (WAIT_MS); a quiet one is done long before it.
  async eventually(fn, ms = WAIT_MS) {
    const deadline = Date.now() + ms;
    for (;;) {
      try {
        return await fn();
      } catch (error) {
        if (error.final || Date.now() > deadline) throw error;
        await sleep(100);
      }
    }
  }
}

async function request(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await response.json().catch(() => ({}));
  if (!response.ok) {
    const v = json.value ?? {};
    throw new Error(`${method} ${path}: ${v.error ?? response.status} ${v.message ?? ""}`.trim());
  }
  return json.value;
}
