// Loads every .md file under FIDELITY_DIR into the field: counts the files that save unchanged byte for byte and,
// for each kind of edit (at most FIDELITY_EDITS_PER_FILE of a kind per file), the edits that stay inside the blocks
// they touch and those that meet the kind's stricter figure. Writes the summary lines, an empty line, and one line
// per file or edit that fell short, to FIDELITY_OUT.

import { readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { it } from "vitest";
import { EDIT_FIGURES, EDIT_KINDS, type EditKind } from "../../src/editor/testing/fidelityEdits";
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

function ratio(part: number, whole: number): string {
  return whole === 0 ? "-" : `${((100 * part) / whole).toFixed(2)}%`;
}

it("measures the corpus", () => {
  const dir = process.env.FIDELITY_DIR;
  const out = process.env.FIDELITY_OUT;
  if (!dir || !out) throw new Error("FIDELITY_DIR and FIDELITY_OUT must be set");
  const perFile = Number(process.env.FIDELITY_EDITS_PER_FILE ?? "20");
  const named = (process.env.FIDELITY_KINDS ?? "").split(",").filter(Boolean) as EditKind[];
  const kinds: readonly EditKind[] = named.length > 0 ? named : EDIT_KINDS;
  const report: string[] = [];
  const counts = new Map<EditKind, { edits: number; confined: number; exact: number }>(kinds.map((k) => [k, { edits: 0, confined: 0, exact: 0 }]));
  let files = 0;
  let exact = 0;
  let notUtf8 = 0;
  for (const path of markdownFiles(dir)) {
    // Files that are not UTF-8 are not notes the field reads (the vault lists them as unreadable).
    const bytes = readFileSync(path);
    const text = new TextDecoder("utf-8", { fatal: false }).decode(bytes);
    if (text.includes("\uFFFD") && !bytes.includes(Buffer.from("\uFFFD"))) {
      notUtf8++;
      continue;
    }
    files++;
    try {
      const note = measureNote(text, perFile, kinds);
      if (note.roundTrip === text) exact++;
      else report.push(`roundtrip ${path}`);
      for (const edit of note.edits) {
        const count = counts.get(edit.kind)!;
        count.edits++;
        if (edit.confined) count.confined++;
        else report.push(`${edit.kind} ${path} @${edit.from}`);
        if (edit.exact) count.exact++;
        else if (edit.confined) report.push(`${edit.kind}:${EDIT_FIGURES[edit.kind][1]} ${path} @${edit.from}`);
      }
    } catch (error) {
      report.push(`error ${path}: ${String(error)}`);
    }
  }
  const summary = [`files=${files} roundtrip_exact=${exact} (${ratio(exact, files)}) not_utf8_skipped=${notUtf8}`];
  for (const [kind, count] of counts) {
    const [confined, strict] = EDIT_FIGURES[kind];
    summary.push(`${kind}: edits=${count.edits} ${confined}=${count.confined} (${ratio(count.confined, count.edits)}) ${strict}=${count.exact} (${ratio(count.exact, count.edits)})`);
  }
  writeFileSync(out, [...summary, "", ...report].join("\n") + "\n");
});
