// @vitest-environment node
// The interface's folders depend on each other one way only (views → stores → bridge), so a newcomer can read any
// folder knowing only those below it. This walks the imports of every source file (tests aside) and checks that the
// folder graph has no cycle.

import { dirname, relative, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { cycles, relativeImports, sourceFiles } from "./testing/importGraph";

const SRC = dirname(fileURLToPath(import.meta.url));

const topFolder = (path: string) => relative(SRC, path).split(sep)[0];

/** Folder → the folders its files import from, each with one file import that shows it. */
function folderGraph(): Map<string, Map<string, string>> {
  const graph = new Map<string, Map<string, string>>();
  for (const file of sourceFiles(SRC)) {
    const from = topFolder(file);
    if (!from || from === relative(SRC, file)) continue;
    for (const target of relativeImports(file)) {
      const to = topFolder(target);
      if (to === from || to.startsWith("..")) continue;
      const edges = graph.get(from) ?? new Map<string, string>();
      if (!edges.has(to)) edges.set(to, `${relative(SRC, file)} imports ${relative(SRC, target)}`);
      graph.set(from, edges);
    }
  }
  return graph;
}

describe("the interface's folders", () => {
  it("import each other one way only", () => {
    const graph = folderGraph();
    expect(graph.size).toBeGreaterThan(10);
    expect(cycles(graph)).toEqual([]);
  });
});
