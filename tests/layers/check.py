#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Fails when the library's modules include each other in a cycle, or when a
module includes one that comes after it in the layer order.

Every file under selvane/ belongs to the module of its first folder
(platform/posix counts as platform; selvane/selvane.hpp, which gathers every
facade, stands above them all). Each `#include "selvane/<module>/..."` or
`#include <selvane/<module>/...>` is an edge from the including file's module
to the included one. Prints each cycle with one include line per edge, and
each edge that points upwards, then exits 1; exits 0 when the graph is clean.

    tests/layers/check.py [SOURCE_ROOT]
"""
import os
import re
import sys

# Lowest first: a module includes only modules listed before it.
ORDER = ["core", "platform", "boundary", "model", "engine", "storage", "scan",
         "devices", "media", "plugins", "app", "trace"]
SUFFIXES = (".hpp", ".cpp", ".h", ".def", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]selvane/([A-Za-z0-9_]+)/[^">]*[">]')


def module_of(relative):
    parts = relative.split("/")
    return parts[0] if len(parts) > 1 else None


def collect(library):
    """Returns {(from, to): first 'file:line: text' seen} for every edge."""
    edges = {}
    for folder, dirs, files in os.walk(library):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SUFFIXES):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, library).replace(os.sep, "/")
            source = module_of(relative)
            if source is None:
                continue
            with open(path, encoding="utf-8", errors="replace") as stream:
                for number, line in enumerate(stream, 1):
                    match = INCLUDE.match(line)
                    if not match or match.group(1) == source:
                        continue
                    where = "selvane/%s:%d: %s" % (relative, number, line.strip())
                    edges.setdefault((source, match.group(1)), where)
    return edges


def cycles(modules, edges):
    """Strongly connected components of more than one module (Tarjan)."""
    successors = {m: sorted(t for (f, t) in edges if f == m) for m in modules}
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in successors.get(node, []):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                component.append(top)
                if top == node:
                    break
            if len(component) > 1:
                found.append(sorted(component, key=rank))
    for module in sorted(modules, key=rank):
        if module not in index:
            visit(module)
    return found


def rank(module):
    return ORDER.index(module) if module in ORDER else len(ORDER)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    library = os.path.join(root, "selvane")
    if not os.path.isdir(library):
        print("layers: no selvane/ under %s" % root, file=sys.stderr)
        return 1
    edges = collect(library)
    modules = {m for edge in edges for m in edge}
    failed = False
    for unknown in sorted(m for m in modules if m not in ORDER):
        failed = True
        print("layers: module %s has no place in the layer order" % unknown)
    for component in cycles(modules, edges):
        failed = True
        print("layers: cycle between %s" % ", ".join(component))
        for (f, t), where in sorted(edges.items(), key=lambda e: (rank(e[0][0]), rank(e[0][1]))):
            if f in component and t in component:
                print("  %s -> %s  %s" % (f, t, where))
    upward = [(e, w) for e, w in edges.items() if rank(e[0]) < rank(e[1])]
    for (f, t), where in sorted(upward, key=lambda e: (rank(e[0][0]), rank(e[0][1]))):
        failed = True
        print("layers: %s includes %s, which comes after it  %s" % (f, t, where))
    if not failed:
        print("layers: %d modules, %d edges, all downward" % (len(modules), len(edges)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
