// End-to-end checks of the Settings view on the real program: the profile, the daily targets, the log retention and
// the capture switch survive a restart; the vault's size shows; "Disconnect Vault" returns to the picker. Screenshots
// of the top bar and of every Settings section in both themes.
//
//   node settings.e2e.mjs --binary <velmora> --driver <WebKitWebDriver> [--screenshots <folder>]
import { existsSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { KEY, Program, TestRun, expectEqual, expectTrue, programOptions } from "./harness.mjs";

const { binary, driverPath, shots } = programOptions("settings.e2e.mjs");
const run = new TestRun({ timeoutMs: 220000 });
const scratch = run.scratch("velmora-settings-e2e-");
const install = scratch.installation();
const vaultDir = scratch.folder("Settings Vault");

const SECTIONS = ["profile", "appearance", "workflow", "vault", "sync", "shortcuts", "capture", "about"];

let app;
const launch = async () => {
  app = await Program.launch({ binary, driverPath, env: install.env, shots, clock: "2026-03-02T09:00:00Z" });
};
run.onCleanup((hung) => app?.quit(hung));
const check = (name, fn) => run.check(name, fn);

const section = (id) => app.click(`[data-section=${id}]`);
const value = (label) => app.execute("return document.querySelector(`[aria-label='${arguments[0]}']`).value;", [label]);
/** Replaces a field's text and leaves it with Tab, as a person would. */
async function retype(label, text) {
  const css = `[aria-label='${label}']`;
  await app.replaceText(css, text);
  await app.keys(KEY.TAB);
  await app.eventually(async () => expectTrue(!(await app.execute("return document.activeElement.matches(arguments[0]);", [css])), `${label} left`));
}
/** Picks a value in a drop-down or a time field, as their pickers do. */
async function choose(label, option) {
  await app.execute(
    `const e = document.querySelector("[aria-label='" + arguments[0] + "']");
     Object.getOwnPropertyDescriptor(Object.getPrototypeOf(e), "value").set.call(e, arguments[1]);
     e.dispatchEvent(new Event(e.tagName === "SELECT" ? "change" : "input", { bubbles: true })); return null;`,
    [label, option],
  );
}
const stored = (key) => app.execute("return localStorage.getItem(arguments[0]);", [key]);

try {
  await launch();
  await app.createVault(vaultDir);
  // Some bytes of known size, so the vault's size is more than the starter files.
  writeFileSync(join(vaultDir, "literature", "big.md"), "x".repeat(3 * 1024 * 1024));

  await check("the top bar reads as it should", async () => {
    expectEqual(await app.textOf(".topbar-crumb-root"), "VAULT", "breadcrumb root");
    expectEqual(await app.attribute("button[aria-label='Toggle theme']", "title"), "Switch to Dark mode", "theme tooltip");
    expectEqual(await app.attribute("[data-testid=sync-button]", "title"), "Click to unlock sync", "sync tooltip");
    expectTrue((await app.textOf(".topbar-palette")).includes("Search or run command…"), "palette button");
    await app.screenshot("topbar-light");
    await app.setTheme("dark");
    await app.screenshot("topbar-dark");
    await app.setTheme("light");
  });

  await check("every Settings section opens, in both themes", async () => {
    await app.goTo("Settings", "settings");
    for (const theme of ["light", "dark"]) {
      await app.setTheme(theme);
      for (const id of SECTIONS) {
        await section(id);
        await app.find(`[data-testid=settings-${id}]`);
        await app.screenshot(`settings-${id}-${theme}`);
      }
    }
    await app.setTheme("light");
  });

  await check("the vault's size shows beside its path", async () => {
    await section("vault");
    await app.eventually(async () => {
      const chips = await app.textOf("[data-testid=vault-size]");
      if (!/^3\.\d MB\s+\d+ files\s*$/.test(chips ?? "")) throw new Error(`size reads ${JSON.stringify(chips)}`);
    });
    expectEqual(await app.textOf(".settings-vault-path"), vaultDir, "full path");
  });

  await check("profile, targets, working hours, retention and the capture switch are stored", async () => {
    await section("profile");
    await retype("Your name", "Ada Lovelace");
    await app.eventually(async () => expectEqual(await stored("velmora-user-name"), "Ada Lovelace", "name"));
    await choose("Timezone", "Asia/Tokyo");
    await app.find("[data-testid=settings-saved]");
    await section("workflow");
    await retype("Tasks completed", "6");
    await retype("Focus minutes", "");
    await retype("Daily log retention", "0");
    await choose("Work starts", "07:30");
    await app.eventually(async () =>
      expectEqual(JSON.parse(await stored("velmora-kpi-targets")), { tasks: "6", focusMin: "", notesProcessed: "5", insights: "1" }, "targets"),
    );
    await app.eventually(async () => expectEqual(await value("Daily log retention"), "30", "retention field"));
    expectEqual(await stored("velmora-daily-log-retention"), "30", "retention");
    await retype("Daily log retention", "45");
    await section("capture");
    await app.click("[role=switch]");
    await app.eventually(async () => expectEqual(await stored("velmora-float-capture-enabled"), "true", "switch"));
    await app.toFloating();
    await app.eventually(async () => expectEqual(await app.execute("return document.visibilityState;"), "visible", "bubble shown"));
    await app.toMain();
  });

  await app.quit();
  await launch();

  await check("after a restart every setting is back", async () => {
    await app.find("[data-testid=app-shell]");
    await app.toFloating();
    await app.eventually(async () => expectEqual(await app.execute("return document.visibilityState;"), "visible", "bubble shown at start"));
    await app.toMain();
    await app.goTo("Settings", "settings");
    expectEqual(await app.textOf(".settings-rail-name"), "Ada Lovelace", "rail name");
    expectEqual(await value("Your name"), "Ada Lovelace", "name");
    expectEqual(await value("Timezone"), "Asia/Tokyo", "time zone");
    await section("workflow");
    expectEqual(
      await Promise.all(["Tasks completed", "Focus minutes", "Notes processed", "Insights created", "Daily log retention", "Work starts", "Work ends"].map(value)),
      ["6", "", "5", "1", "45", "07:30", "18:00"],
      "workflow fields",
    );
    await section("capture");
    expectEqual(await app.attribute("[role=switch]", "aria-checked"), "true", "switch");
    // Off again: the window hides and the setting is remembered.
    await app.click("[role=switch]");
    await app.eventually(async () => expectEqual(await stored("velmora-float-capture-enabled"), "false", "switch off"));
    expectEqual(await app.invoke("window.is_visible", { label: "floating-capture" }), { value: false }, "window hidden");
  });

  await check("Disconnect Vault returns to the picker and leaves the files", async () => {
    await section("vault");
    await app.clickButton("Disconnect Vault");
    await app.find(".picker-screen");
    expectEqual(await stored("velmora-vault-path"), null, "remembered vault");
    expectEqual(await app.attribute(".picker-recent-open", "title"), vaultDir, "vault still in the recent list");
    expectTrue(existsSync(join(vaultDir, ".velmora", "workspace.json")), "vault files left");
  });
} catch (error) {
  run.fail("session", error);
} finally {
  await run.finish(app ? [app] : []);
}
