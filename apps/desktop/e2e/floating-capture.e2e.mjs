// End-to-end checks of the floating capture on the real program: with the capture switch on, a real Ctrl+Shift+C
// pressed on the X display (xdotool) shows the floating window as the card; a save writes feed/feed-<ms>.md in the
// capture note format, and the main window's feed picks it up. Screenshots of the bubble and the card.
//
//   node floating-capture.e2e.mjs --binary <velmora> --driver <WebKitWebDriver> [--screenshots <folder>]
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { Program, TestRun, desktopKeys, expectEqual, expectTrue, programOptions } from "./harness.mjs";

const { binary, driverPath, shots } = programOptions("floating-capture.e2e.mjs");
const run = new TestRun({ timeoutMs: 220000 });
const scratch = run.scratch("velmora-capture-e2e-");
const install = scratch.installation();
const vaultDir = scratch.folder("Capture Vault");
const START = "2026-03-02T09:00:00Z";

let app;
run.onCleanup((hung) => app?.quit(hung));
const check = (name, fn) => run.check(name, fn);
const feedFiles = () => readdirSync(join(vaultDir, "feed")).filter((n) => /^feed-\d+\.md$/.test(n));
const floatingState = () => app.execute("const r = document.querySelector('[data-testid=floating-root]'); return r && r.dataset.state;");
const feedCount = () =>
  app.execute(
    "const b = [...document.querySelectorAll('nav button')].find((b) => b.textContent.includes('Feed / Inbox')); return b ? b.innerText : null;",
  );

try {
  app = await Program.launch({ binary, driverPath, env: install.env, shots, clock: START });
  await app.createVault(vaultDir);
  const before = feedFiles().length;
  const feedBefore = await feedCount();

  await check("turning the capture switch on shows the bubble", async () => {
    await app.goTo("Settings", "settings");
    await app.click("[data-section=capture]");
    await app.click("[role=switch]");
    expectEqual(await app.invoke("window.is_visible", { label: "floating-capture" }).then((r) => r.value), true, "window shown");
    await app.toFloating();
    await app.eventually(async () => expectEqual(await floatingState(), "bubble", "state"));
    await app.screenshot("capture-bubble");
    await app.toMain();
  });

  await check("a real Ctrl+Shift+C opens the card", async () => {
    desktopKeys("ctrl+shift+c");
    await app.toFloating();
    await app.eventually(async () => expectEqual(await floatingState(), "expanded", "state"));
    await app.eventually(async () =>
      expectEqual(await app.execute("return [window.innerWidth, window.innerHeight];"), [300, 360], "card size"),
    );
  });

  await check("a save writes feed/feed-<ms>.md in the capture note format", async () => {
    await app.type(".capture-text", "  Captured from anywhere  ");
    await app.type(".capture-reaction", "worth a note");
    await app.clickButton("? Question");
    await app.screenshot("capture-card");
    await app.clickButton("Save to Feed");
    await app.eventually(async () => expectEqual(await app.textOf("[data-testid=capture-cover]"), "Captured", "cover"));
    const written = await app.eventually(async () => {
      const added = feedFiles();
      if (added.length !== before + 1) throw new Error(`feed files: ${added}`);
      return added.sort().at(-1);
    });
    const ms = Number(written.slice(5, -3));
    expectTrue(ms >= Date.parse(START) && ms < Date.parse(START) + 600000, `capture time ${ms} from the interface's clock`);
    const text = readFileSync(join(vaultDir, "feed", written), "utf8");
    expectEqual(
      text,
      [
        "---",
        `id: feed-${ms}`,
        "captureType: question",
        "age: 0",
        "flagged: false",
        `created: ${new Date(ms).toISOString()}`,
        "---",
        "Captured from anywhere\n\n→ worth a note",
      ].join("\n"),
      "note",
    );
    // The card folds back into the bubble.
    await app.eventually(async () => expectEqual(await floatingState(), "bubble", "state after saving"));
    await app.toMain();
  });

  await check("the main window's feed picks the capture up", async () => {
    await app.eventually(async () => {
      const now = await feedCount();
      if (now === feedBefore) throw new Error(`feed entry still reads ${JSON.stringify(now)}`);
    });
    // The entry reads its label, the flagged count, then the count of every capture.
    const total = (text) => Number(text?.trim().match(/(\d+)$/)?.[1] ?? 0);
    const count = total(await feedCount());
    const previous = total(feedBefore);
    expectEqual(count, previous + 1, "feed count");
  });

  await check("a second press folds the card; the switch off hides the window and the shortcut does nothing", async () => {
    desktopKeys("ctrl+shift+c");
    await app.toFloating();
    await app.eventually(async () => expectEqual(await floatingState(), "expanded", "opened"));
    desktopKeys("ctrl+shift+c");
    await app.eventually(async () => expectEqual(await floatingState(), "bubble", "folded"));
    await app.toMain();
    await app.click("[role=switch]");
    await app.eventually(async () =>
      expectEqual(await app.invoke("window.is_visible", { label: "floating-capture" }), { value: false }, "hidden"),
    );
    desktopKeys("ctrl+shift+c");
    await new Promise((r) => setTimeout(r, 500));
    expectEqual(await app.invoke("window.is_visible", { label: "floating-capture" }), { value: false }, "still hidden");
  });
} catch (error) {
  run.fail("session", error);
} finally {
  await run.finish(app ? [app] : []);
}
