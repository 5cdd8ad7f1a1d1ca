#!/usr/bin/env python3
"""Lists which folders of a C++ source tree include which, and finds cycles among them.

    scripts/folder-graph.py SRC_ROOT          print every folder-to-folder edge, then any cycle
    scripts/folder-graph.py SRC_ROOT --check  print only the cycles; exit 1 when there is one

A folder is a directory below SRC_ROOT (platform/linux is a folder of its own, apart from platform). An edge is a
quoted #include of a file below SRC_ROOT from a file in another folder. Tests, benchmarks and fuzz targets are left
out (files named *_test.cc, *_bench.cc, *_fuzz.cc or *_for_test.h, and any file that includes GoogleTest): they drive the code
from above and may reach any folder.
"""

import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
TEST_NAME = re.compile(r"(_(test|bench|fuzz)\.cc|_for_test\.h)$")
GTEST = re.compile(r"^\s*#\s*include\s+<g(test|mock)/", re.M)


def folder_edges(root):
    """{from folder: {to folder: [(file, included)]}} for the non-test sources below `root`."""
    edges = defaultdict(lambda: defaultdict(list))
    for directory, _, names in os.walk(root):
        for name in sorted(names):
            if not name.endswith((".h", ".cc")) or TEST_NAME.search(name):
                continue
            path = os.path.join(directory, name)
            with open(path, encoding="utf-8", errors="replace") as source:
                text = source.read()
            if GTEST.search(text):
                continue
            relative = os.path.relpath(path, root)
            here = os.path.dirname(relative) or "."
            for included in INCLUDE.findall(text):
                if not os.path.isfile(os.path.join(root, included)):
                    continue  # another library's header
                there = os.path.dirname(included) or "."
                if there != here:
                    edges[here][there].append((relative, included))
    return edges


def cycles(edges):
    """The strongly connected components of more than one folder (Tarjan), each sorted."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    nodes = sorted(set(edges) | {t for targets in edges.values() for t in targets})

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in sorted(edges.get(node, {})):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for node in nodes:
        if node not in index:
            visit(node)
    return sorted(found)


def main(argv):
    if len(argv) not in (2, 3) or (len(argv) == 3 and argv[2] != "--check"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root, check = argv[1], len(argv) == 3
    edges = folder_edges(root)
    if not check:
        for source in sorted(edges):
            for target in sorted(edges[source]):
                print(f"{source} -> {target} ({len(edges[source][target])})")
    found = cycles(edges)
    for component in found:
        print("cycle among " + ", ".join(component) + ":")
        for source in component:
            for target in sorted(edges[source]):
                if target in component:
                    for file, included in edges[source][target]:
                        print(f"  {file} includes {included}")
    if check and not found:
        print(f"no cycles among the folders of {root}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
