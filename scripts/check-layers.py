#!/usr/bin/env python3
"""Checks the include graph against the layers: engine < platform < game < scenes < app.

Fails (exit 1, one line per finding) when
- a file includes a header of a higher layer (tests/, bench/, fuzz/ and tools/ may include
  anything), or
- an include ring joins two folders: a cycle in the graph of modules (a header and its source
  are one module, foo.h + foo.cpp) whose modules do not all sit in one folder.

Usage: scripts/check-layers.py [ROOT]   (ROOT: the repository, by default this script's parent)
"""
import re
import sys
from pathlib import Path

LAYERS = ["engine", "platform", "game", "scenes", "app"]
FREE = {"tests", "bench", "fuzz", "tools"}  # may include any layer
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def sources(root):
    for top in LAYERS + sorted(FREE):
        base = root / top
        if base.is_dir():
            yield from (p for p in sorted(base.rglob("*")) if p.suffix in SOURCE_SUFFIXES)


def resolve(root, including, target):
    """The repository path an include names (from the root, else beside the file); None when the
    file is not ours."""
    for candidate in (root / target, including.parent / target):
        if candidate.is_file():
            return candidate.resolve().relative_to(root).as_posix()
    return None


def module(path):
    return path.rsplit(".", 1)[0]


def folder(path):
    return path.rsplit("/", 1)[0]


def layer(path):
    top = path.split("/", 1)[0]
    return LAYERS.index(top) if top in LAYERS else None


def rings(graph):
    """Strongly connected components with more than one module (Tarjan, iterative)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, edges = work[-1]
            advanced = False
            for nxt in edges:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter
                    counter += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph.get(nxt, ())))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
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
    return found


def shortest_cycle(graph, members):
    """One cycle through the component's first module, for the report."""
    members = set(members)
    start = min(members)
    paths = {start: [start]}
    frontier = [start]
    while frontier:
        following = []
        for node in frontier:
            for nxt in sorted(graph.get(node, ())):
                if nxt == start:
                    return paths[node] + [start]
                if nxt in members and nxt not in paths:
                    paths[nxt] = paths[node] + [nxt]
                    following.append(nxt)
        frontier = following
    return [start]


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
    root = root.resolve()
    problems = []
    graph = {}
    for path in sources(root):
        rel = path.relative_to(root).as_posix()
        text = path.read_text(encoding="utf-8", errors="replace")
        graph.setdefault(module(rel), set())
        for line_no, target in (
            (text.count("\n", 0, m.start()) + 1, m.group(1)) for m in INCLUDE.finditer(text)
        ):
            included = resolve(root, path, target)
            if included is None:
                continue
            own, other = layer(rel), layer(included)
            if own is not None and other is not None and other > own:
                problems.append(
                    f"{rel}:{line_no}: includes {included}: "
                    f"{LAYERS[own]} must not include {LAYERS[other]} (layers: {' < '.join(LAYERS)})"
                )
            if module(included) != module(rel):
                graph[module(rel)].add(module(included))
    for component in rings(graph):
        if len({folder(m) for m in component}) > 1:
            cycle = " -> ".join(shortest_cycle(graph, component))
            problems.append(
                f"include ring across folders ({len(component)} modules: "
                f"{', '.join(component)}): {cycle}"
            )
    for line in problems:
        print(line)
    if problems:
        print(f"check-layers: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    print("check-layers: no include goes up a layer, no include ring joins two folders")
    return 0


if __name__ == "__main__":
    sys.exit(main())
