// Reading the interface's own imports, for tests that keep dependencies one way: which source files a folder holds,
// which files each imports, and the cycles of a graph.

import { existsSync, readFileSync, readdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";

const IMPORT = /(?:import|export)\s[^"';]*?from\s*["'](\.[^"']+)["']|import\s*\(\s*["'](\.[^"']+)["']\s*\)|import\s+["'](\.[^"']+)["']/g;

/** The source files below `folder` (tests aside), type imports included. */
export function sourceFiles(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

/** The paths `file` imports by a relative path (type imports too), as written, resolved against its folder. */
export function relativeImports(file: string): string[] {
  return [...readFileSync(file, "utf8").matchAll(IMPORT)].map((match) => resolve(dirname(file), match[1] ?? match[2] ?? match[3]));
}

/** The source file an import path names. */
export function importedFile(target: string): string {
  return [".ts", ".tsx", "/index.ts"].map((ending) => target + ending).find((path) => existsSync(path)) ?? target;
}

/** Every cycle found by a depth-first walk of `graph` (node → node → an import that shows the edge). */
export function cycles(graph: Map<string, Map<string, string>>): string[] {
  const found: string[] = [];
  const state = new Map<string, "open" | "done">();
  const path: string[] = [];
  const visit = (node: string) => {
    state.set(node, "open");
    path.push(node);
    for (const [to, example] of graph.get(node) ?? []) {
      if (state.get(to) === "open") found.push(`${[...path.slice(path.indexOf(to)), to].join(" → ")} (${example})`);
      else if (!state.has(to)) visit(to);
    }
    path.pop();
    state.set(node, "done");
  };
  for (const node of graph.keys()) if (!state.has(node)) visit(node);
  return found;
}
