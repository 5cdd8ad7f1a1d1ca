// End-to-end checks of conflict copies on the real program: copies of a note and of a binary file that sync left
// beside their originals are listed in the Conflicts view and in the sync button's list; "Keep theirs" leaves the
// original byte for byte the copy and removes the copy, "Keep mine" removes only the copy; on notes filed under
// crossed names each settles the file the conflict names and no other. Screenshots of the view and of the top
// bar's conflict list in both themes.
//
//   node conflicts.e2e.mjs --binary <velmora> --driver <WebKitWebDriver> [--screenshots <folder>]
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Program, TestRun, expectEqual, expectTrue, programOptions } from "./harness.mjs";

const { binary, driverPath, shots } = programOptions("conflicts.e2e.mjs");
const run = new TestRun({ timeoutMs: 220000 });
const scratch = run.scratch("velmora-conflicts-e2e-");
const install = scratch.installation();
const vaultDir = scratch.folder("Conflict Vault");

const NOTE = { original: "literature/Reading list.md", copy: "literature/Reading list (conflict, dev-b, 2026-03-02).md" };
const IMAGE = { original: "assets/diagram.png", copy: "assets/diagram (conflict, dev-b, 2026-03-02).png" };
// "Meeting.md" holds the note whose id is "Notes"; "Notes.md" is another note's own file, and it is in conflict.
const MEETING = "insights/Meeting.md";
const CROSSED = { original: "insights/Notes.md", copy: "insights/Notes (conflict, dev-b, 2026-03-02).md" };
const insight = (id, title, text) => `---\nid: ${id}\ntitle: ${title}\nstatus: raw\n---\n\n${text}\n`;
const MINE = "# Reading list\n\n- Mine: the local edit\n";
const THEIRS = "# Reading list\n\n- Theirs: the edit from the other device\n";
// Bytes that are not text: a PNG signature, NUL bytes and invalid UTF-8.
const IMAGE_MINE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0xff, 0xfe, 0x01, 0x02]);
const IMAGE_THEIRS = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0xc3, 0x28, 0xa0, 0xa1, 0x00, 0x7f]);

let app;
const launch = async () => {
  app = await Program.launch({ binary, driverPath, env: install.env, shots, clock: "2026-03-02T09:00:00Z" });
};
run.onCleanup((hung) => app?.quit(hung));
const check = (name, fn) => run.check(name, fn);
const file = (relative) => join(vaultDir, relative);
const rowCopies = () => app.execute("return [...document.querySelectorAll('.conflicts-row')].map((r) => r.dataset.copy);");

try {
  await launch();
  await app.createVault(vaultDir);
  await app.quit();
  // What a sync pass leaves: each original with the other device's version beside it.
  mkdirSync(file("assets"), { recursive: true });
  writeFileSync(file(NOTE.original), MINE);
  writeFileSync(file(NOTE.copy), THEIRS);
  writeFileSync(file(IMAGE.original), IMAGE_MINE);
  writeFileSync(file(IMAGE.copy), IMAGE_THEIRS);
  await launch();
  await app.find("[data-testid=app-shell]");

  await check("the copies found in the vault are listed in the sidebar and the Conflicts view", async () => {
    await app.clickButton("Views", { within: "nav" });
    await app.eventually(async () => {
      const label = await app.execute(
        "const b = [...document.querySelectorAll('nav button')].find((b) => b.textContent.includes('Conflicts')); return b ? b.innerText : null;",
      );
      if (!label || !label.includes("2")) throw new Error(`sidebar entry reads ${JSON.stringify(label)}`);
    });
    await app.goTo("Conflicts", "conflicts");
    await app.find("[data-testid=conflict-view]");
    expectEqual((await rowCopies()).sort(), [IMAGE.copy, NOTE.copy].sort(), "listed copies");
    expectEqual(await app.textOf(".conflicts-count"), "2 unresolved", "count");
    await app.screenshot("conflicts-light");
  });

  await check("a selected note shows both versions side by side", async () => {
    await app.click(`.conflicts-row[data-copy="${NOTE.copy}"]`);
    await app.eventually(async () => {
      expectEqual((await app.textOf("[data-testid=conflict-mine]"))?.trimEnd(), MINE.trimEnd(), "your version");
      expectEqual((await app.textOf("[data-testid=conflict-theirs]"))?.trimEnd(), THEIRS.trimEnd(), "their version");
    });
    await app.setTheme("dark");
    await app.screenshot("conflicts-dark");
  });

  await check("Keep Mine removes only the copy", async () => {
    await app.clickButton("Keep Mine");
    await app.eventually(async () => expectEqual(await rowCopies(), [IMAGE.copy], "rows left"));
    expectEqual(readFileSync(file(NOTE.original), "utf8"), MINE, "original unchanged");
    expectEqual(existsSync(file(NOTE.copy)), false, "copy removed");
  });

  await check("Keep Theirs leaves the binary original byte-identical to the copy and removes the copy", async () => {
    await app.click(`.conflicts-row[data-copy="${IMAGE.copy}"]`);
    await app.eventually(async () => {
      const enabled = await app.execute(
        "return [...document.querySelectorAll('.conflicts-keep')].every((b) => !b.disabled);",
      );
      if (!enabled) throw new Error("still loading");
    });
    await app.clickButton("Keep Theirs");
    await app.eventually(async () => expectEqual(await rowCopies(), [], "rows left"));
    expectEqual(Buffer.compare(readFileSync(file(IMAGE.original)), IMAGE_THEIRS), 0, "original now holds their bytes");
    expectEqual(existsSync(file(IMAGE.copy)), false, "copy removed");
    await app.eventually(async () =>
      expectEqual(await app.textOf(".conflicts-none"), "No conflicts to review", "empty view"),
    );
  });

  await check("a pass that reports conflicts opens the sync button's list; Keep theirs and Keep mine resolve from there", async () => {
    writeFileSync(file(NOTE.copy), THEIRS);
    writeFileSync(file(IMAGE.copy), IMAGE_MINE);
    // The event as background sync sends it, delivered through the host to every window.
    await app.execute(
      "window.__VELMORA__.emit('sync-poll-status', { status: 'success', result: { uploaded: 0, downloaded: 1, conflicts: arguments[0], deleted_local: 0, deleted_remote: 0 } }); return null;",
      [[NOTE, IMAGE, NOTE]],
    );
    await app.find("[data-testid=conflict-list]");
    expectEqual(await app.textOf(".topbar-conflicts .topbar-popover-title"), "2 sync conflicts", "heading");
    expectEqual(await app.textsOf(".topbar-conflict-name"), ["Reading list.md", "diagram.png"], "rows");
    expectTrue(await app.exists("[data-testid=conflict-dot]"), "amber dot on the sync button");
    await app.screenshot("topbar-conflicts-dark");
    await app.setTheme("light");
    await app.screenshot("topbar-conflicts-light");
    await app.clickButton("Keep theirs", { within: ".topbar-conflict-row:nth-child(1)" });
    await app.eventually(async () => expectEqual(await app.textsOf(".topbar-conflict-name"), ["diagram.png"], "rows left"));
    expectEqual(readFileSync(file(NOTE.original), "utf8"), THEIRS, "note replaced by theirs");
    await app.clickButton("Keep mine", { within: ".topbar-conflict-row" });
    await app.eventually(async () => expectEqual(await app.exists("[data-testid=conflict-list]"), false, "list closed"));
    expectEqual(Buffer.compare(readFileSync(file(IMAGE.original)), IMAGE_THEIRS), 0, "image kept");
    expectEqual([existsSync(file(NOTE.copy)), existsSync(file(IMAGE.copy))], [false, false], "copies removed");
  });

  await check("on notes filed under crossed names, Keep Theirs and Keep Mine settle the file the conflict names and no other", async () => {
    const meeting = insight("Notes", "Meeting", "The meeting's notes");
    writeFileSync(file(MEETING), meeting);
    writeFileSync(file(CROSSED.original), insight("n-2", "Other", "Mine"));
    await app.goTo("Conflicts", "conflicts");
    const rounds = [
      ["Keep Theirs", insight("n-2", "Other", "Theirs"), insight("n-2", "Other", "Theirs")],
      ["Keep Mine", insight("n-2", "Other", "Theirs again"), insight("n-2", "Other", "Theirs")],
    ];
    for (const [label, theirs, kept] of rounds) {
      writeFileSync(file(CROSSED.copy), theirs);
      await app.execute(
        "window.__VELMORA__.emit('sync-poll-status', { status: 'success', result: { uploaded: 0, downloaded: 1, conflicts: arguments[0], deleted_local: 0, deleted_remote: 0 } }); return null;",
        [[CROSSED]],
      );
      // Named by the title of the note its file holds: the store has read both notes and where each is filed.
      await app.eventually(async () =>
        expectEqual(await app.textOf(`.conflicts-row[data-copy="${CROSSED.copy}"] .conflicts-row-name`), "Other", "row"),
      );
      await app.click(`.conflicts-row[data-copy="${CROSSED.copy}"]`);
      await app.eventually(async () => expectEqual((await app.textOf("[data-testid=conflict-theirs]"))?.trimEnd(), theirs.trimEnd(), "their version"));
      await app.clickButton(label);
      await app.eventually(async () => expectEqual(await rowCopies(), [], `rows left after ${label}`));
      expectEqual(readFileSync(file(CROSSED.original), "utf8"), kept, `${CROSSED.original} after ${label}`);
      expectEqual(readFileSync(file(MEETING), "utf8"), meeting, `${MEETING} after ${label}`);
      expectEqual(existsSync(file(CROSSED.copy)), false, `copy removed by ${label}`);
    }
  });
} catch (error) {
  run.fail("session", error);
} finally {
  await run.finish(app ? [app] : []);
}
