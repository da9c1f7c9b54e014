#!/usr/bin/env python3
"""The include graph between the folders of src/.

    folder_graph.py [SRC]            fails (exit 1) on a cycle between folders
    folder_graph.py [SRC] --mermaid  prints the graph for CONTRIBUTING, without
                                     the edges that longer paths imply

A file of src/<a>/ that includes "<b>/..." makes the edge a -> b. Folders are
layers: one folder may lean on another, never both ways, not even through
others, so that a folder can be understood, built and tested with only those
below it.
"""

import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/[^"]+"', re.MULTILINE)
SOURCES = {".h", ".cpp", ".in"}


def folder_edges(src: Path) -> dict[str, dict[str, list[str]]]:
    """folder -> included folder -> the files that include it."""
    edges: dict[str, dict[str, list[str]]] = {}
    for folder in sorted(p for p in src.iterdir() if p.is_dir()):
        targets = edges.setdefault(folder.name, {})
        for path in sorted(folder.rglob("*")):
            if path.suffix not in SOURCES or not path.is_file():
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for included in INCLUDE.findall(text):
                if included != folder.name and (src / included).is_dir():
                    targets.setdefault(included, []).append(str(path.relative_to(src)))
    return edges


def cycles(edges: dict[str, dict[str, list[str]]]) -> list[list[str]]:
    """The strongly connected groups of more than one folder (Tarjan)."""
    index: dict[str, int] = {}
    low: dict[str, int] = {}
    stack: list[str] = []
    on_stack: set[str] = set()
    found: list[list[str]] = []

    def visit(node: str) -> None:
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in edges.get(node, {}):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return found


def reaches(edges: dict[str, dict[str, list[str]]], start: str, goal: str, skip: str) -> bool:
    """Whether `goal` is reached from `start` other than by the edge start -> skip."""
    seen: set[str] = set()
    todo = [t for t in edges.get(start, {}) if t != skip]
    while todo:
        node = todo.pop()
        if node == goal:
            return True
        if node not in seen:
            seen.add(node)
            todo.extend(edges.get(node, {}))
    return False


def mermaid(edges: dict[str, dict[str, list[str]]]) -> str:
    """The graph without the edges that a longer path already implies."""
    lines = ["graph TD"]
    for folder in sorted(edges):
        for target in sorted(edges[folder]):
            if not reaches(edges, folder, target, skip=target):
                lines.append(f"    {folder} --> {target}")
    return "\n".join(lines)


def main(argv: list[str]) -> int:
    args = [a for a in argv[1:] if not a.startswith("--")]
    src = Path(args[0]) if args else Path(__file__).resolve().parent.parent / "src"
    edges = folder_edges(src)
    if "--mermaid" in argv:
        print(mermaid(edges))
        return 0
    knots = cycles(edges)
    for group in knots:
        print("Folders that include each other: " + ", ".join(group))
        for folder in group:
            for target in sorted(edges[folder]):
                if target in group:
                    files = edges[folder][target]
                    print(f"  {folder} -> {target}: " + ", ".join(files))
    return 1 if knots else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
