// @vitest-environment node
// The files of the field's markdown import each other one way only (see README.md: the read path below the write
// path), so each can be read knowing only those it imports. Type imports count: a circle of types is a circle too.

import { basename, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { expect, it } from "vitest";
import { cycles, importedFile, relativeImports, sourceFiles } from "../../testing/importGraph";

const HERE = dirname(fileURLToPath(import.meta.url));

it("the field's markdown files import each other without a circle", () => {
  const graph = new Map<string, Map<string, string>>();
  for (const file of sourceFiles(HERE)) {
    const edges = new Map<string, string>();
    for (const target of relativeImports(file).map(importedFile)) {
      if (dirname(target) === HERE) edges.set(basename(target), `${basename(file)} imports ${basename(target)}`);
    }
    graph.set(basename(file), edges);
  }
  expect(graph.size).toBeGreaterThan(20);
  expect(cycles(graph)).toEqual([]);
});
