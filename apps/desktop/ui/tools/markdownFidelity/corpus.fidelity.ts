// Loads every .md file under FIDELITY_DIR into the field: counts the files that save unchanged byte for byte and the
// one-word edits (one per top-level paragraph, at most FIDELITY_EDITS_PER_FILE) that stay inside their paragraph.
// Writes the summary line, and one line per file that fell short, to FIDELITY_OUT.

import { readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { it } from "vitest";
import { measureNote } from "../../src/editor/testing/markdownFidelity";

const MAX_FILE_BYTES = 1024 * 1024;

function markdownFiles(dir: string, found: string[] = []): string[] {
  for (const name of readdirSync(dir).sort()) {
    const path = join(dir, name);
    const stat = statSync(path, { throwIfNoEntry: false });
    if (!stat) continue;
    if (stat.isDirectory()) markdownFiles(path, found);
    else if (stat.isFile() && name.toLowerCase().endsWith(".md") && stat.size <= MAX_FILE_BYTES) found.push(path);
  }
  return found;
}

it("measures the corpus", () => {
  const dir = process.env.FIDELITY_DIR;
  const out = process.env.FIDELITY_OUT;
  if (!dir || !out) throw new Error("FIDELITY_DIR and FIDELITY_OUT must be set");
  const perFile = Number(process.env.FIDELITY_EDITS_PER_FILE ?? "20");
  const report: string[] = [];
  let files = 0;
  let exact = 0;
  let edits = 0;
  let confined = 0;
  let wordOnly = 0;
  for (const path of markdownFiles(dir)) {
    const text = readFileSync(path, "utf8");
    files++;
    try {
      const note = measureNote(text, perFile);
      if (note.roundTrip === text) exact++;
      else report.push(`roundtrip ${path}`);
      for (const edit of note.edits) {
        edits++;
        if (edit.confined) confined++;
        else report.push(`edit ${path} @${edit.from}`);
        if (edit.exact) wordOnly++;
        else if (edit.confined) report.push(`rewritten ${path} @${edit.from}`);
      }
    } catch (error) {
      report.push(`error ${path}: ${String(error)}`);
    }
  }
  const summary = `files=${files} roundtrip_exact=${exact} edits=${edits} edit_confined=${confined} edit_word_only=${wordOnly}`;
  writeFileSync(out, [summary, ...report].join("\n") + "\n");
});
