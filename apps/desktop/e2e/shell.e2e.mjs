// End-to-end checks of the start-up screen and the shell on the real program: first start shows the vault picker;
// a vault created through the picker opens with its starter notes; the sidebar, the palette and back and forward
// move between views; the starter notes open at their top with their titles whole, dates in words and links shown;
// the pipeline's names fit the smallest window; a failed write shows the bar; the theme switches; a restart
// reopens the remembered vault.
// Screenshots of the main screens in both themes go to --screenshots when given.
//
//   node shell.e2e.mjs --binary <velmora> --driver <WebKitWebDriver> [--screenshots <folder>]
import { mkdirSync, readdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import { KEY, Program, TestRun, expectEqual, expectTrue, programOptions } from "./harness.mjs";

const { binary, driverPath, shots } = programOptions("shell.e2e.mjs");
const run = new TestRun({ timeoutMs: 170000 });
// A fresh installation: its own data folders (local storage lives there) and a vault folder to create.
const scratch = run.scratch("velmora-shell-e2e-");
const install = scratch.installation();
const vaultDir = scratch.folder("Vault One");

let app;
const launch = async (clock) => {
  app = await Program.launch({ binary, driverPath, env: install.env, shots, clock });
};
const quit = () => app?.quit();
run.onCleanup((hung) => app?.quit(hung));
const check = (name, fn) => run.check(name, fn);
const CTRL = KEY.CTRL;

try {
  await launch();

  await check("the first start shows the vault picker", async () => {
    await app.find(".picker-screen");
    const text = await app.execute("return document.querySelector('.picker-screen').innerText;");
    for (const expected of ["Velmora", "Turn raw thinking into shipped work.", "Open Vault", "Create New Vault", "Your data, your disk. Sync optional."]) {
      if (!text.includes(expected)) throw new Error(`picker lacks ${JSON.stringify(expected)}`);
    }
    expectEqual(await app.execute("return document.documentElement.getAttribute('data-theme');"), null, "picker theme attribute");
    await app.screenshot("picker-light");
  });

  await check("creating a vault through the picker opens it with the starter notes", async () => {
    expectEqual(await app.invoke("test.answer_dialog", { path: vaultDir }), { value: null }, "queued answer");
    await app.clickButton("Create New Vault");
    await app.find("[data-testid=app-shell]", 20000);
    const insights = readdirSync(join(vaultDir, "insights")).filter((n) => n.endsWith(".md"));
    if (insights.length === 0) throw new Error("no starter insight on disk");
    const recent = await app.eventually(async () => {
      const n = await app.execute("return document.querySelectorAll('.sidebar-section-body .sidebar-item').length;");
      if (n === 0) throw new Error("sidebar lists nothing yet");
      return n;
    });
    if (recent < 1) throw new Error("no sidebar entries");
    expectEqual(await app.execute("return localStorage.getItem('velmora-vault-path');"), vaultDir, "remembered vault");
    await app.waitForView("command");
    await app.screenshot("shell-light");
  });

  await check("the sidebar, the palette and back and forward move between views", async () => {
    await app.clickButton("Feed / Inbox");
    await app.waitForView("feed");
    await app.clickButton("Settings");
    await app.waitForView("settings");
    await app.keys(CTRL, "k");
    await app.type(".palette-search", "graph");
    await app.eventually(async () => {
      const entries = await app.execute("return [...document.querySelectorAll('.palette-entry')].map((e) => e.textContent);");
      expectEqual(entries, ["Go to Graph View"], "palette entries");
    });
    await app.screenshot("palette-light");
    await app.keys("\uE007"); // Enter
    await app.waitForView("graph");
    expectEqual(await app.execute("return document.querySelector('[data-testid=command-palette]') === null;"), true, "palette closed");
    await app.clickButton("Back");
    await app.waitForView("settings");
    await app.clickButton("Back");
    await app.waitForView("feed");
    await app.clickButton("Forward");
    await app.waitForView("settings");
    expectEqual(await app.execute("return document.querySelector('[data-testid=breadcrumb]').textContent;"), "Settings", "breadcrumb");
  });

  await check("the starter notes read as a new user expects: at their top, titles whole, dates in words, links shown", async () => {
    await app.clickButton("Assets", { within: "nav", inPage: true });
    await app.clickButton("Reference", { within: "nav", inPage: true });
    await app.waitForView("reference");
    await app.find("[data-testid=reference-editor] .ProseMirror table");
    // Give the field its moment to take the note in: that used to scroll the editor to the note's end.
    await new Promise((resolve) => setTimeout(resolve, 500));
    const editor = await app.execute(`
      const e = document.querySelector('[data-testid=reference-editor]');
      const title = e.querySelector('.reference-title');
      return { top: e.scrollTop, view: document.querySelector('main.shell-view').scrollTop, title: title.value,
               fits: title.clientHeight >= title.scrollHeight, height: title.getBoundingClientRect().height };`);
    expectEqual([editor.top, editor.view, editor.title, editor.fits], [0, 0, "The Velmora Workflow — Quick Reference", true], "Quick Reference at its top, title whole");
    expectTrue(editor.height > 30, `the title field keeps its height: ${editor.height} px`);

    await app.clickButton("Insights", { within: "nav", inPage: true });
    await app.click('[data-testid=note-card][data-id="seed-insight-001"]');
    await app.waitForView("editor");
    await app.waitUntil(async () =>
      expectEqual(await app.textsOf("[data-testid=insight-connections] .insight-link-title"), ["Capture + Processing = Compounding Knowledge"], "its connection"),
    );
    expectEqual(await app.exists("[data-testid=unlinked-banner]"), false, "no 'No connections yet' on a linked starter insight");
    const dates = await app.textsOf(".k-props, .k-footer-date");
    expectTrue(dates.every((text) => !/\d{4}-\d{2}-\d{2}T\d{2}:/.test(text)), `no raw time stamps: ${JSON.stringify(dates)}`);
  });

  await check("at the smallest window the pipeline's stage names fit their cards", async () => {
    await app.session.cmd("POST", "/window/rect", { width: 760, height: 500 });
    try {
      await app.waitUntil(async () => expectTrue((await app.execute("return window.innerWidth;")) <= 760, "window at its smallest"));
      await app.clickButton("Command Center", { within: "nav", inPage: true });
      await app.waitForView("command");
      const cut = await app.execute(`
        return [...document.querySelectorAll('[data-testid=pipeline-strip] .cc-stage')].filter((card) => {
          const box = card.getBoundingClientRect();
          const name = card.querySelector('.caps-label').getBoundingClientRect();
          return name.right > box.right - 1 || name.left < box.left;
        }).map((card) => card.textContent);`);
      expectEqual(cut, [], "stage names cut");
      await app.screenshot("smallest-command-light");
    } finally {
      await app.session.cmd("POST", "/window/rect", { width: 1100, height: 700 });
    }
  });

  await check("Ctrl+Shift+K does not open the palette; Escape closes it", async () => {
    await app.keys(CTRL, "\uE008", "K");
    await new Promise((r) => setTimeout(r, 300));
    expectEqual(await app.execute("return document.querySelector('[data-testid=command-palette]') === null;"), true, "no palette");
    await app.keys(CTRL, "k");
    await app.find("[data-testid=command-palette]");
    await app.keys("\uE00C"); // Escape
    await app.eventually(async () => {
      expectEqual(await app.execute("return document.querySelector('[data-testid=command-palette]') === null;"), true, "palette closed");
    });
  });

  await check("the dark theme applies at once and is remembered", async () => {
    await app.clickButton("Command Center");
    await app.waitForView("command");
    await app.session.click(await app.find("button[aria-label='Toggle theme']"));
    await app.eventually(async () => {
      expectEqual(await app.execute("return document.documentElement.getAttribute('data-theme');"), "dark", "data-theme");
    });
    expectEqual(await app.execute("return localStorage.getItem('velmora-theme');"), "dark", "stored theme");
    await app.screenshot("shell-dark");
    await app.keys(CTRL, "k");
    await app.find(".palette-search");
    await app.screenshot("palette-dark");
    await app.keys("\uE00C");
  });

  await check("a failed write shows the bar until it is dismissed", async () => {
    // The workspace file becomes a folder: the next navigation cannot write it (whoever runs the test).
    const workspace = join(vaultDir, ".velmora", "workspace.json");
    rmSync(workspace, { force: true });
    mkdirSync(workspace);
    try {
      await app.clickButton("Feed / Inbox");
      await app.eventually(async () => {
        const text = await app.session.text(await app.session.find("[data-testid=write-error-bar]"));
        if (!text.includes("⚠ Save failed — changes may not be persisted to disk.")) throw new Error(`bar reads ${JSON.stringify(text)}`);
      });
      await app.screenshot("write-error-dark");
      await app.clickButton("Dismiss");
      await app.eventually(async () => {
        expectEqual(await app.execute("return document.querySelector('[data-testid=write-error-bar]') === null;"), true, "bar gone");
      });
    } finally {
      rmSync(workspace, { recursive: true, force: true });
    }
    await app.clickButton("Command Center");
    await app.waitForView("command");
  });

  await quit();
  await launch("2026-03-02T09:00:00Z");

  await check("a test can pin the interface's clock to an instant", async () => {
    expectEqual(await app.execute("return window.__VELMORA__.pinnedClock;"), Date.parse("2026-03-02T09:00:00Z"), "pinned start");
  });

  await check("a restart reopens the remembered vault in the remembered theme", async () => {
    await app.find("[data-testid=app-shell]", 20000);
    expectEqual(await app.execute("return document.querySelector('.picker-screen') === null;"), true, "no picker");
    await app.eventually(async () => {
      expectEqual(await app.execute("return document.documentElement.getAttribute('data-theme');"), "dark", "data-theme");
    });
    await app.session.click(await app.find("button[aria-label='Toggle theme']"));
    await app.eventually(async () => {
      expectEqual(await app.execute("return document.documentElement.getAttribute('data-theme');"), "light", "back to light");
    });
  });
} catch (error) {
  run.fail("session", error);
} finally {
  await run.finish(app ? [app] : []);
}
