// Checks embed-assets.mjs on a small build output: identical contents stored once, every path in the table with
// its size and type, script hashes from the stored bytes, inline-script hashes per document, stale blobs removed.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliDecompressSync } from "node:zlib";

const tool = join(dirname(fileURLToPath(import.meta.url)), "embed-assets.mjs");
const root = mkdtempSync(join(tmpdir(), "velmora-embed-"));
const dist = join(root, "dist");
const out = join(root, "out");
const files = {
  "index.html": '<!doctype html><script type="module" src="/assets/index-a1.js"></script><script>boot()</script>',
  "assets/index-a1.js": "console.log('main');",
  "assets/View-b2.js": "export const v = 1;",
  "fonts/inter-latin-400-normal.woff2": "same font bytes",
  "fonts/inter-latin-500-normal.woff2": "same font bytes",
};
const hash = (text) => `'sha256-${createHash("sha256").update(text).digest("base64")}'`;

try {
  for (const [path, text] of Object.entries(files)) {
    mkdirSync(dirname(join(dist, path)), { recursive: true });
    writeFileSync(join(dist, path), text);
  }
  mkdirSync(join(out, "blobs"), { recursive: true });
  writeFileSync(join(out, "blobs", "stale.br"), "old");
  execFileSync(process.execPath, [tool, dist, out], { stdio: "pipe" });

  const table = readFileSync(join(out, "embedded_file_table.cc"), "utf8");
  const asm = readFileSync(join(out, "embedded_assets.S"), "utf8");
  const blobs = readdirSync(join(out, "blobs"));
  assert.equal(blobs.length, 4, "five files, four distinct contents, the stale blob gone");
  assert.equal((asm.match(/\.incbin /g) ?? []).length, 4);

  const rows = [...table.matchAll(/\{"([^"]+)", (\d+), (\d+), (\d+), "([^"]+)"\}/g)].map((m) => ({
    path: m[1], offset: +m[2], size: +m[3], raw: +m[4], type: m[5],
  }));
  assert.deepEqual(
    rows.map((r) => r.path),
    ["/assets/View-b2.js", "/assets/index-a1.js", "/fonts/inter-latin-400-normal.woff2",
     "/fonts/inter-latin-500-normal.woff2", "/index.html"],
  );
  const font400 = rows.find((r) => r.path.includes("400"));
  const font500 = rows.find((r) => r.path.includes("500"));
  assert.deepEqual([font400.offset, font400.size], [font500.offset, font500.size], "identical fonts share a blob");
  assert.equal(rows.find((r) => r.path === "/index.html").type, "text/html");
  assert.equal(rows.find((r) => r.path === "/assets/index-a1.js").type, "text/javascript");
  assert.equal(font400.type, "font/woff2");

  // The blobs, back to back in .incbin order, decompress to the files at their offsets.
  const blob = Buffer.concat([...asm.matchAll(/\.incbin "([^"]+)"/g)].map((m) => readFileSync(m[1])));
  for (const row of rows) {
    const text = brotliDecompressSync(blob.subarray(row.offset, row.offset + row.size)).toString();
    assert.equal(text, files[row.path.slice(1)], row.path);
    assert.equal(row.raw, Buffer.byteLength(text), row.path);
  }

  for (const script of ["assets/index-a1.js", "assets/View-b2.js"]) {
    assert.ok(table.includes(JSON.stringify(hash(files[script]))), `hash of ${script}`);
  }
  assert.ok(table.includes(`document_hashes["/index.html"] = {${JSON.stringify(hash("boot()"))}};`), "inline hash");
  console.log("1 passed, 0 failed");
} catch (error) {
  console.error(error);
  console.log("0 passed, 1 failed");
  process.exitCode = 1;
} finally {
  rmSync(root, { recursive: true, force: true });
}
