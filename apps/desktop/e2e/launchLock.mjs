// One program start at a time on this machine, across every end-to-end run.
//
// WebKitWebDriver picks the port of the program's inspector server by binding a socket to port 0 and closing it,
// and the program binds that port a moment later. Two starts side by side can be handed the same port: one program
// cannot listen, and both drivers connect to the other, which ends one session while its program still runs. A
// start holds this lock from choosing the driver's port until the driver has reached its program.
import { spawn } from "node:child_process";
import { tmpdir } from "node:os";
import { join } from "node:path";

const LOCK = join(tmpdir(), "velmora-e2e-launch.lock");
const WAIT_SECONDS = 120;

/** Runs `fn` while holding the machine-wide start lock; after WAIT_SECONDS without it, runs `fn` anyway. */
export async function whileStarting(fn) {
  // flock holds the lock for as long as the `cat` it runs reads our pipe: the lock goes when we close it or die.
  const holder = spawn("flock", ["-w", String(WAIT_SECONDS), LOCK, "sh", "-c", "echo held; exec cat >/dev/null"], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  const held = await new Promise((resolve) => {
    holder.stdout.once("data", () => resolve(true));
    holder.once("exit", () => resolve(false));
    holder.once("error", () => resolve(false));
  });
  if (!held) console.log(`no start lock after ${WAIT_SECONDS} s (${LOCK}); starting without it`);
  try {
    return await fn();
  } finally {
    holder.stdin.end();
  }
}
