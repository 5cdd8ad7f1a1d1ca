// End-to-end check that a note written elsewhere survives the rich-text field in the real program: a reference item
// whose text holds a table, an image, a <kbd> tag, a relative link, an HTML block and a footnote is opened, looked
// at without typing (nothing is written), then edited in one paragraph through the window; on disk only that
// paragraph changes. A key pressed with the table selected goes after it. In a note of a notes vault (links and
// embeds between double brackets, items nested with tabs, front matter of another program), Enter at the end of a
// list item and a word make one new item; every other item and every front matter key stay as written. Backspace
// twice at an item's start and Shift+Tab on a middle nested item give on disk what the field's fidelity measure and
// its tests get for them (they press keys the same way, headless). Words typed at the end of a callout's title line,
// with a pause, stay on that line. Screenshots of the read-only pieces in both themes go to --screenshots when given.
//
//   node notes-fidelity.e2e.mjs --binary <velmora> --driver <WebKitWebDriver> [--screenshots <folder>]
import { readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { TestRun, expectEqual, expectTrue, launchFor, programOptions, sleep } from "./harness.mjs";

const { binary, driverPath, shots } = programOptions("notes-fidelity.e2e.mjs");
const run = new TestRun({ timeoutMs: 150000 });
const scratch = run.scratch("velmora-notes-fidelity-e2e-");
const install = scratch.installation();
const vaultDir = scratch.folder("Fidelity Vault");
const check = (name, fn) => run.check(name, fn);

const TODAY = "2026-03-02";
const NOTE = "reference/r-md.md";
const file = (relative) => join(vaultDir, relative);
const read = (relative) => readFileSync(file(relative), "utf8");

const TABLE = "| Step | Command |\n|:-----|--------:|\n| 1    | `make`  |\n| 2    | `make install` |";
const IMAGE = "![diagram](images/flow.png)";
const KBD = "<kbd>Ctrl</kbd>";
const LINK = "[setup](../guides/setup.md)";
const HTML = '<div align="center">\n  <b>Made with care</b>\n</div>';
const FOOTNOTE = "[^1]: Copied in 2024.";
const BODY = [
  "Notes copied from the *old wiki*, with a line wrapped\nby hand and a word_with_underscores.",
  "",
  TABLE,
  "",
  `Press ${KBD}+<kbd>S</kbd> to save; see ${LINK} and ${IMAGE}.`,
  "",
  "* first step\n* second step",
  "",
  "Checked twice[^1].",
  "",
  HTML,
  "",
  FOOTNOTE,
  "",
].join("\n");
const FRONT = `---\nid: r-md\ntitle: Setup notes\ncategory: checklist\nurl: ''\ntags: []\ncreated: '2026-02-01'\nupdated: '2026-02-01'\n---\n\n`;

// A note of another program's vault: no url or category, a long description, a comment, items nested with tabs.
const DAILY = "reference/Daily notes.md";
const DAILY_FRONT = `---\n# kept by my other app\naliases: [today]\ndescription: Daily notes is a core plugin that opens a note for today's date, or creates it if it doesn't exist.\ncreated: 2024-03-01\n---\n`;
const DAILY_LIST = "- Open with [[Core plugins|core plugin]] or ![[calendar.svg#icon]]\n\t- a box [ ] inside, **`as`** code\n\t- [[Templates]]\n- Last item";
const DAILY_BODY = `Daily notes is a [[Core plugins|core plugin]].\n\n${DAILY_LIST}\n\n> [!note] Title\n> See [[Settings]].\n`;

// Lists to press keys in. The results are the ones `userEdits.test.ts` expects from the same keys, headless.
const LISTS = "reference/Lists.md";
const LISTS_FRONT = "---\nid: Lists\ntitle: Lists\n---\n";
const LISTS_BODY = "- first\n- second\n\nThen:\n\n- top\n  - middle one\n  - middle two\n  - middle three\n- end\n";
const LISTS_JOINED = LISTS_BODY.replace("- first\n- second", "- firstsecond");
const LISTS_LIFTED = LISTS_JOINED.replace("  - middle two\n  - middle three", "- middle two\n  - middle three");

/** The body of a note file: what follows its front matter. */
const bodyOf = (text) => text.slice(text.indexOf("\n---\n") + 5).replace(/^\n/, "");

let app;

async function screenshots(name) {
  await app.setTheme("light");
  await app.screenshot(`${name}-light`);
  await app.setTheme("dark");
  await app.screenshot(`${name}-dark`);
  await app.setTheme("light");
}

/** Opens a sidebar section unless it is open. */
async function openSection(label) {
  const open = await app.execute(
    "const b = [...document.querySelectorAll('nav .sidebar-section-header')].find((h) => h.textContent.trim() === arguments[0]); return b ? b.getAttribute('aria-expanded') : null;",
    [label],
  );
  if (open !== "true") await app.clickButton(label, { within: "nav" });
}

/**
 * Puts the caret at the end (`atEnd`) or the start of the field's paragraph that starts with `start` (in a list item
 * too; at the end, leading spaces of the paragraph do not count), focused.
 */
async function caretInParagraph(start, atEnd) {
  const placed = await app.execute(
    `const editor = document.querySelector(".reference-editor .ProseMirror").editor;
     const [start, atEnd] = arguments;
     let target = -1;
     editor.state.doc.descendants((node, pos) => {
       if (target !== -1 || node.type.name !== "paragraph") return;
       const text = atEnd ? node.textContent.trimStart() : node.textContent;
       if (text.startsWith(start)) target = atEnd ? pos + node.nodeSize - 1 : pos + 1;
     });
     if (target !== -1) editor.chain().focus().setTextSelection(target).run();
     return target;`,
    [start, atEnd],
  );
  expectTrue(placed > 0, `a paragraph starting "${start}"`);
}

const caretAtEndOf = (start) => caretInParagraph(start, true);
const caretAtStartOf = (start) => caretInParagraph(start, false);

/** Puts the caret just after the first `text` in one of the field's paragraphs (a kept piece counts as U+FFFC), focused. */
async function caretAfter(text) {
  const placed = await app.execute(
    `const editor = document.querySelector(".reference-editor .ProseMirror").editor;
     let target = -1;
     editor.state.doc.descendants((node, pos) => {
       if (target !== -1 || node.type.name !== "paragraph") return target === -1;
       const at = node.textBetween(0, node.content.size, undefined, "\uFFFC").indexOf(arguments[0]);
       if (at !== -1) target = pos + 1 + at + arguments[0].length;
       return false;
     });
     if (target !== -1) editor.chain().focus().setTextSelection(target).run();
     return target;`,
    [text],
  );
  expectTrue(placed > 0, `a paragraph holding "${text}"`);
}

/** Types text key by key, as a keyboard does. */
async function typeKeys(text) {
  const actions = [...text].flatMap((value) => [{ type: "keyDown", value }, { type: "keyUp", value }]);
  await app.session.cmd("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
}

try {
  app = await launchFor(run, { binary, driverPath, env: install.env, shots, clock: `${TODAY}T09:00:00Z` });

  await check("a vault holding a note written elsewhere opens on that note", async () => {
    await app.find(".picker-screen");
    expectEqual(await app.invoke("init_vault", { path: vaultDir }), { value: null }, "init_vault");
    writeFileSync(file(NOTE), FRONT + BODY);
    writeFileSync(file(DAILY), DAILY_FRONT + DAILY_BODY);
    writeFileSync(file(LISTS), LISTS_FRONT + LISTS_BODY);
    await app.openVault(vaultDir);
    await openSection("Assets");
    await app.goTo("Reference", "reference");
    await app.click('[data-reference-id="r-md"]');
    await app.waitUntil(async () => expectEqual(await app.execute("return document.querySelector('.reference-title').value;"), "Setup notes", "selected"));
  });

  await check("what the field cannot edit is shown read-only, inert, and never as a link", async () => {
    const field = ".reference-editor .ProseMirror";
    await app.find(`${field} .rich-source-block table`);
    expectEqual(await app.textsOf(`${field} .rich-source-block th`), ["Step", "Command"], "table head");
    expectEqual(await app.textsOf(`${field} .rich-source-inline`), [KBD, "<kbd>S</kbd>", LINK, IMAGE, "[^1]"], "kept inline pieces");
    expectEqual(await app.textsOf(`${field} .rich-source-text`), [HTML, FOOTNOTE], "kept blocks as their text");
    const live = await app.execute(
      `const root = document.querySelector(arguments[0]);
       return { tags: root.querySelectorAll("kbd, b, div[align]").length, images: root.querySelectorAll("img[src]").length, links: root.querySelectorAll("a").length };`,
      [field],
    );
    expectEqual(live, { tags: 0, images: 0, links: 0 }, "no live HTML, image or link");
    await screenshots("notes-fidelity");
  });

  await check("a note only looked at is never written", async () => {
    const before = statSync(file(NOTE)).mtimeMs;
    await caretAtEndOf("Press");
    await app.keys("\uE012"); // arrow left
    await app.click(".reference-title");
    await app.click('[data-reference-id="r-md"]');
    await sleep(1500);
    expectEqual(read(NOTE), FRONT + BODY, "bytes on disk");
    expectEqual(statSync(file(NOTE)).mtimeMs, before, "modification time");
  });

  await check("typing in one paragraph changes only that paragraph on disk", async () => {
    await caretAtEndOf("Notes copied");
    await typeKeys(" Checked.");
    const expected = BODY.replace("word_with_underscores.", "word_with_underscores. Checked.");
    await app.waitUntil(async () => expectEqual(bodyOf(read(NOTE)), expected, "body on disk"));
    const text = read(NOTE);
    for (const kept of [TABLE, IMAGE, KBD, LINK, HTML, FOOTNOTE, "* first step\n* second step"]) expectTrue(text.includes(kept), `kept ${kept}`);
    expectTrue(text.includes(`updated: '${TODAY}'`), "the note is dated");
  });

  await check("a key pressed with the table selected goes after it; the table stays", async () => {
    await app.click(".reference-editor .ProseMirror .rich-source-block table");
    await app.waitUntil(async () =>
      expectEqual(await app.execute("return document.querySelector('.reference-editor .ProseMirror').editor.state.selection.node?.type.name ?? null;"), "sourceBlock", "table selected"),
    );
    await typeKeys("x");
    const typed = BODY.replace("word_with_underscores.", "word_with_underscores. Checked.").replace(TABLE, `${TABLE}\n\nx`);
    await app.waitUntil(async () => expectEqual(bodyOf(read(NOTE)), typed, "body on disk"));
  });

  await check("Enter in a list item of a notes vault's note adds one item; every other item and key stays as written", async () => {
    await app.click('[data-reference-id="Daily notes"]');
    await app.waitUntil(async () =>
      expectTrue((await app.textOf(".reference-editor .ProseMirror")).startsWith("Daily notes is a [[Core plugins|core plugin]]"), "the note is shown"),
    );
    await caretAtEndOf("a box");
    await app.keys("\uE007"); // Enter
    await typeKeys("new item");
    const list = DAILY_LIST.replace("**`as`** code\n", "**`as`** code\n\t- new item\n");
    // The save dates the note; nothing else in its front matter changes.
    const front = DAILY_FRONT.replace("created: 2024-03-01\n", `created: 2024-03-01\nupdated: '${TODAY}'\n`);
    await app.waitUntil(async () => expectEqual(read(DAILY), front + DAILY_BODY.replace(DAILY_LIST, list), "note on disk"));
  });

  await check("words typed at the end of a callout's title line, with a pause, stay on the title line", async () => {
    const list = DAILY_LIST.replace("**`as`** code\n", "**`as`** code\n\t- new item\n");
    const front = DAILY_FRONT.replace("created: 2024-03-01\n", `created: 2024-03-01\nupdated: '${TODAY}'\n`);
    const body = DAILY_BODY.replace(DAILY_LIST, list);
    await caretAfter("\uFFFC Title");
    await typeKeys(" and ");
    await app.waitUntil(async () => expectEqual(read(DAILY), front + body.replace("> [!note] Title\n", "> [!note] Title and \n"), "note on disk after the pause"));
    await typeKeys("more");
    await app.waitUntil(async () => expectEqual(read(DAILY), front + body.replace("> [!note] Title\n", "> [!note] Title and more\n"), "note on disk"));
  });

  await check("Backspace twice at an item's start and Shift+Tab on a middle nested item write what the measure expects", async () => {
    await app.click('[data-reference-id="Lists"]');
    await app.waitUntil(async () => expectTrue((await app.textOf(".reference-editor .ProseMirror")).startsWith("first"), "the note is shown"));
    await caretAtStartOf("second");
    await app.keys("\uE003"); // Backspace
    await app.keys("\uE003");
    await app.waitUntil(async () => expectEqual(bodyOf(read(LISTS)), LISTS_JOINED, "body on disk"), 15000);
    await caretAtStartOf("middle two");
    await app.keys("\uE008", "\uE004"); // Shift+Tab
    await app.waitUntil(async () => expectEqual(bodyOf(read(LISTS)), LISTS_LIFTED, "body on disk"), 15000);
  });
} catch (error) {
  run.fail("session", error);
} finally {
  await run.finish(app ? [app] : []);
}
