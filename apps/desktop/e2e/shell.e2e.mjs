// End-to-end checks of the start-up screen and the shell on the real program: first start shows the vault picker;
// a vault created through the picker opens with its starter notes; the sidebar, the palette and back and forward
// move between views; the starter notes open at their top with their titles whole, dates in words and links shown;
// the pipeline's names fit the smallest window; a failed write shows the bar; the theme switches; a restart
// reopens the remembered vault.
// Screenshots of the main screens in both themes go to --screenshots when given.
//
//   node shell.e2e.mjs --binary <velmora> --driver <WebKitWebDriver> [--screenshots <folder>]
import { mkdirSync, readdirSync, rmSync, writeFileSync } from "node:fs";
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
    await app.find("[data-testid=app-shell]");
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

  await check("a list of more than 200 notes and the Reference list are where the user left them on the way back", async () => {
    // 300 connections and 40 references beside the starter notes, written elsewhere: the change poll brings them in.
    const pad = (n) => String(n).padStart(3, "0");
    for (let n = 0; n < 300; n++) {
      writeFileSync(
        join(vaultDir, "connections", `long-${pad(n)}.md`),
        `---\nid: long-${pad(n)}\ntitle: Connection ${pad(n)}\nsources:\n  - seed-insight-001\n  - seed-insight-002\nbridge: Bridge ${n}\ncreated: '2026-03-01'\nupdated: '2026-03-01'\ntype: connection\ntags: []\n---\n\nBody ${n}\n`,
      );
    }
    for (let n = 0; n < 40; n++) {
      writeFileSync(join(vaultDir, "reference", `ref-${pad(n)}.md`), `---\nid: ref-${pad(n)}\ntitle: Reference ${pad(n)}\ncategory: tool\n---\n\nAbout tool ${n}\n`);
    }
    const counted = (label) =>
      app.execute(
        `const b = [...document.querySelectorAll("nav button")].find((b) => b.querySelector(".sidebar-item-label")?.textContent === arguments[0]);
         return b ? b.querySelector(".sidebar-count")?.textContent ?? null : null;`,
        [label],
      );
    await app.waitUntil(async () => expectEqual([await counted("Connections"), await counted("Reference")], ["301", "41"], "counts"));

    // The first card whose top is in sight, and where the view area stands; none while the view still fades in
    // (it moves as it does).
    const inSight = () =>
      app.execute(`
        if (document.getAnimations().some((a) => a.playState === "running")) return { id: null };
        const area = document.querySelector('main.shell-view');
        const top = area.getBoundingClientRect().top;
        const card = [...document.querySelectorAll('[data-testid=note-card]')].find((c) => c.getBoundingClientRect().top >= top);
        return { id: card ? card.dataset.id : null, scrollTop: Math.round(area.scrollTop), windowed: !!document.querySelector('[data-windowed=true]') };`);
    // Cards are measured as they are drawn: the place is the one that holds for two looks in a row.
    const settledPlace = async () => {
      let last = null;
      return app.waitUntil(async () => {
        const now = await inSight();
        const same = last !== null && JSON.stringify(now) === JSON.stringify(last);
        last = now;
        if (!same || now.id === null) throw new Error(`the list still moves: ${JSON.stringify(now)}`);
        return now;
      });
    };
    await app.clickButton("Connections", { within: "nav", inPage: true });
    await app.waitForView("connections");
    await app.find("[data-windowed=true] [data-testid=note-card]");
    await app.execute("const v = document.querySelector('main.shell-view'); v.scrollTop = 0.6 * (v.scrollHeight - v.clientHeight); return null;");
    const left = await settledPlace();
    expectTrue(left.windowed && left.scrollTop > 10000, `scrolled down a windowed list: ${JSON.stringify(left)}`);
    await app.click(`[data-testid=note-card][data-id="${left.id}"]`);
    await app.waitForView("connection-editor");
    await app.clickButton("Back");
    await app.waitForView("connections");
    const back = await settledPlace();
    console.log(`     left at ${JSON.stringify(left)}, back at ${JSON.stringify(back)}`);
    expectEqual(back.id, left.id, "the first card in sight");
    expectTrue(Math.abs(back.scrollTop - left.scrollTop) < 100, `the view area stands where it stood: ${left.scrollTop} then ${back.scrollTop}`);

    // The Reference list scrolls in a box of its own and keeps its selection.
    await app.clickButton("Reference", { within: "nav", inPage: true });
    await app.waitForView("reference");
    await app.click("[data-reference-id=ref-030]");
    await app.waitUntil(async () => expectEqual(await app.valueOf(".reference-title"), "Reference 030", "selected"));
    await app.execute("const list = document.querySelector('.reference-list'); list.scrollTop = list.scrollHeight; return null;");
    const listTop = await app.waitUntil(async () => {
      const top = await app.execute("return Math.round(document.querySelector('.reference-list').scrollTop);");
      expectTrue(top > 0, "the list is scrolled");
      return top;
    });
    await app.clickButton("Command Center", { within: "nav", inPage: true });
    await app.waitForView("command");
    await app.clickButton("Back");
    await app.waitForView("reference");
    await app.waitUntil(async () => {
      expectEqual(await app.valueOf(".reference-title"), "Reference 030", "the selected item");
      expectEqual(await app.attribute(".reference-row--selected", "data-reference-id"), "ref-030", "the selected row");
      expectEqual(await app.execute("return Math.round(document.querySelector('.reference-list').scrollTop);"), listTop, "the list's position");
    });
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
    await app.find("[data-testid=app-shell]");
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
