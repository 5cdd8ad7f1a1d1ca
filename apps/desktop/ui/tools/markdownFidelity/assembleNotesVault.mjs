// Assembles a notes vault to measure the rich-text field on (links and embeds between double brackets, callouts,
// tags, lists nested with tabs, hard-wrapped items, hard breaks, checklists, front matter of another program, CRLF
// files) from the sentences of the documentation on this machine. Deterministic: a seeded generator, so the same
// machine gives the same vault.
//
//   node tools/markdownFidelity/assembleNotesVault.mjs OUT_DIR [COUNT=300]
import { existsSync, readFileSync, readdirSync, statSync, writeFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { gunzipSync } from "node:zlib";

const OUT = process.argv[2];
if (!OUT) {
  console.error("usage: node assembleNotesVault.mjs OUT_DIR [COUNT]");
  process.exit(2);
}
const COUNT = Number(process.argv[3] ?? 300);
let seed = 20260111;
const rand = () => ((seed = (seed * 1103515245 + 12345) & 0x7fffffff) / 0x7fffffff);
const pick = (a) => a[Math.floor(rand() * a.length)];
const chance = (p) => rand() < p;
const between = (a, b) => a + Math.floor(rand() * (b - a + 1));

// Sentences from documentation files.
const sentences = [];
const packages = readdirSync("/usr/share/doc").filter((n) => /^[a-z][a-z0-9.+-]+$/.test(n));
for (const pkg of packages) {
  for (const name of ["README", "README.md", "README.Debian", "NEWS", "changelog.Debian.gz", "README.gz", "NEWS.gz"]) {
    const path = join("/usr/share/doc", pkg, name);
    let text;
    try {
      const st = statSync(path);
      if (!st.isFile() || st.size > 400000) continue;
      const raw = readFileSync(path);
      text = (name.endsWith(".gz") ? gunzipSync(raw) : raw).toString("utf8");
    } catch { continue; }
    for (const s of text.replace(/\s+/g, " ").split(/(?<=[.!?])\s+(?=[A-Z])/)) {
      if (s.length > 30 && s.length < 220 && !/[<>|`*_#\[\]\\$~=^%{}]/.test(s) && /^[A-Z][a-z]/.test(s)) sentences.push(s.trim());
      if (sentences.length > 40000) break;
    }
  }
}
const titles = packages.slice(0, 400).map((p) => p.replace(/[-.]/g, " ").replace(/\b\w/g, (c) => c.toUpperCase()));
const tags = ["#project", "#idea", "#reading", "#todo", "#linux/packages", "#tools", "#review", "#area/home", "#journal", "#howto"];
const callouts = ["note", "tip", "warning", "info", "todo", "quote", "example", "important", "abstract", "question"];
const domains = ["Crates.io", "example.org", "docs.rs", "github.com", "wiki.debian.org", "npmjs.com"];
const images = ["icon.svg#icon", "diagram.png", "screenshot 2024-03-01.png|300", "attachments/plan.pdf#page=2", "banner.jpg"];

const sentence = () => pick(sentences);
function wikilink() {
  const t = pick(titles);
  const r = rand();
  if (r < 0.5) return `[[${t}]]`;
  if (r < 0.7) return `[[${t}|${t.toLowerCase()}]]`;
  if (r < 0.85) return `[[${t}#${pick(["Usage", "Install", "Notes", "See also"])}]]`;
  return `[[${t}^${Math.floor(rand() * 0xffffff).toString(16)}]]`;
}
function decorate(s) {
  const words = s.split(" ");
  const n = words.length;
  const ops = between(0, 3);
  const done = new Set();
  for (let k = 0; k < ops; k++) {
    const at = between(0, n - 1);
    if (done.has(at) || /[\[\]`*]/.test(words[at])) continue;
    done.add(at);
    const r = rand();
    if (r < 0.3) words[at] = `${wikilink()} ${words[at]}`;
    else if (r < 0.4) words[at] = `**${words[at]}**`;
    else if (r < 0.48) words[at] = `*${words[at]}*`;
    else if (r < 0.56) words[at] = `\`${words[at].replace(/[.,;:]$/, "")}\``;
    else if (r < 0.62) words[at] = `**\`${words[at].replace(/[.,;:]$/, "")}\`**`;
    else if (r < 0.68) words[at] = `${pick(tags)} ${words[at]}`;
    else if (r < 0.73) words[at] = `[${words[at]}]`;
    else if (r < 0.78) words[at] = `==${words[at]}==`;
    else if (r < 0.83) words[at] = `${words[at]} ${pick(domains)}`;
    else if (r < 0.88) words[at] = `[${words[at]}](https://${pick(domains).toLowerCase()}/${words[at].toLowerCase().replace(/\W/g, "")})`;
    else if (r < 0.91) words[at] = `[${pick(domains).toLowerCase()}](https://${pick(domains).toLowerCase()}/)<!-- ignore -->`;
    else if (r < 0.94) words[at] = `%%${words[at]}%%`;
    else if (r < 0.97) words[at] = `![[${pick(images)}]]`;
    else words[at] = `${words[at]} [ ]`;
  }
  return words.join(" ");
}
function wrap(text, width, indent = "") {
  const out = [];
  let line = "";
  for (const w of text.split(" ")) {
    if (line && (line + " " + w).length > width) { out.push(line); line = w; }
    else line = line ? `${line} ${w}` : w;
  }
  if (line) out.push(line);
  return out.join(`\n${indent}`);
}
function paragraph(wrapped) {
  let text = Array.from({ length: between(1, 4) }, () => decorate(sentence())).join(" ");
  if (chance(0.1)) text += ` ^${Math.floor(rand() * 0xffffff).toString(16)}`;
  if (chance(0.12)) {
    // Hard breaks: an address or verse.
    const brk = chance(0.5) ? "  " : "\\";
    return Array.from({ length: between(2, 4) }, () => decorate(sentence())).join(`${brk}\n`);
  }
  return wrapped ? wrap(text, between(60, 90)) : text;
}
function list(style) {
  const marker = pick(["-", "-", "*", "+", "1.", "1)"]);
  if (!style.tabs) pick(["  ", "    "]); // an indentation once drawn here; drawn still, so the vault stays the same
  const task = chance(0.25);
  const lines = [];
  const items = between(2, 8);
  let num = 1;
  for (let i = 0; i < items; i++) {
    const m = marker.length > 1 ? `${num++}${marker.slice(-1)}` : marker;
    const box = task ? (chance(0.3) ? "[x] " : "[ ] ") : "";
    let text = chance(0.5) ? decorate(sentence().split(/[,;]/)[0]) : `${wikilink()} ${chance(0.5) ? "— " + decorate(sentence().split(/[,;]/)[0].toLowerCase()) : ""}`.trim();
    const cont = " ".repeat(m.length + 1);
    if (style.wrapped && text.length > 70) text = wrap(text, 70, cont);
    lines.push(`${m} ${box}${text}`);
    if (chance(0.25)) {
      const sub = pick(["-", "*", "1."]);
      const subIndent = style.tabs ? "\t" : " ".repeat(m.length + 1);
      let sn = 1;
      for (let j = between(1, 3); j > 0; j--) {
        const sm = sub === "1." ? `${sn++}.` : sub;
        lines.push(`${subIndent}${sm} ${task && chance(0.5) ? "[ ] " : ""}${decorate(sentence().split(/[,;]/)[0])}`);
        if (chance(0.15)) lines.push(`${subIndent}${style.tabs ? "\t" : "  "}- ${wikilink()}`);
      }
    }
    if (style.loose && i < items - 1) lines.push("");
  }
  return lines.join("\n");
}
function callout() {
  const kind = pick(callouts);
  const head = `> [!${kind}]${pick(["", "-", "+"])}${chance(0.6) ? " " + sentence().split(/[,;]/)[0].slice(0, 50) : ""}`;
  const body = [];
  for (let i = between(1, 3); i > 0; i--) body.push(`> ${decorate(sentence())}`);
  if (chance(0.3)) body.push(`> - ${wikilink()}`, `> - ${wikilink()}`);
  if (chance(0.2)) body.push(">", `> ![[${pick(images)}]]`);
  return [head, ...body].join("\n");
}
function table() {
  const rows = [`| Tool | Note | Link |`, `| --- | --- | --- |`];
  for (let i = between(2, 6); i > 0; i--) rows.push(`| ${pick(titles)} | ${sentence().split(/[,;]/)[0].slice(0, 40)} | ${wikilink().replace("|", "\\|")} |`);
  return rows.join("\n");
}
function frontMatter(title) {
  const lines = ["---"];
  if (chance(0.5)) lines.push(`tags: [${pick(tags).slice(1)}, ${pick(tags).slice(1)}]`);
  else lines.push("tags:", `  - ${pick(tags).slice(1)}`, `  - ${pick(tags).slice(1)}`);
  if (chance(0.5)) lines.push("aliases:", `  - ${title.toLowerCase()}`);
  lines.push(`created: 2024-0${between(1, 9)}-1${between(0, 9)}`);
  if (chance(0.3)) lines.push(`source: "${sentence().slice(0, 120)}"`);
  if (chance(0.2)) lines.push(`description: ${sentence()} ${sentence()}`);
  lines.push("---");
  return lines.join("\n");
}

// Never over what is there: the vault goes to a new or empty folder.
if (existsSync(OUT) && readdirSync(OUT).length > 0) {
  console.error(`${OUT} is not empty`);
  process.exit(1);
}
mkdirSync(OUT, { recursive: true });
for (const folder of ["Daily", "Projects", "Reference", "Inbox"]) mkdirSync(join(OUT, folder));
const used = new Set();
for (let n = 0; n < COUNT; n++) {
  let title = pick(titles);
  while (used.has(title)) title = `${title} ${n}`;
  used.add(title);
  const style = { tabs: chance(0.4), wrapped: chance(0.4), loose: chance(0.15) };
  const blocks = [];
  if (chance(0.5)) blocks.push(frontMatter(title));
  if (chance(0.6)) blocks.push(`# ${title}`);
  if (chance(0.3)) blocks.push(`![[${pick(images)}]]`);
  for (let b = between(3, 12); b > 0; b--) {
    const r = rand();
    if (r < 0.35) blocks.push(paragraph(style.wrapped));
    else if (r < 0.6) blocks.push(list(style));
    else if (r < 0.7) blocks.push(callout());
    else if (r < 0.76) blocks.push(`## ${pick(["Notes", "Links", "Tasks", "See also", "Log", sentence().split(/[,;]/)[0].slice(0, 40)])}`);
    else if (r < 0.8) blocks.push(table());
    else if (r < 0.84) blocks.push("```bash\n" + `apt-get install ${pick(packages)}\n` + "```");
    else if (r < 0.88) blocks.push(`![[${pick(images)}]]`);
    else if (r < 0.91) blocks.push(`${pick(tags)} ${pick(tags)}`);
    else if (r < 0.94) blocks.push("---");
    else if (r < 0.97) blocks.push(`> ${decorate(sentence())}\n> — ${pick(titles)}`);
    else blocks.push(`Related: ${wikilink()}, ${wikilink()} and ${wikilink()}`);
  }
  const sep = chance(0.1) ? "\n\n\n" : "\n\n";
  let text = blocks.join(sep) + (chance(0.85) ? "\n" : "");
  if (chance(0.05)) text = text.replace(/\n/g, "\r\n");
  const folder = pick(["Daily", "Projects", "Reference", "Inbox", ""]);
  writeFileSync(join(OUT, folder, `${title}.md`), text);
}
console.log(`wrote ${COUNT} notes from ${sentences.length} sentences`);
