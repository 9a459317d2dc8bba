#!/usr/bin/env python3
"""Checks that every folder of the program uses only the folders below it.

The folders are layers, lowest first (LAYERS). A file may include headers of
its own folder and of the folders listed before its own; the folders marked
standard-only may include no header but the C++ standard library's. The
libraries `lumivex_<folder>` may link only the libraries of earlier folders.

    scripts/check-layers.py             check; print each bad include and exit 1
    scripts/check-layers.py --graph     print the includes between folders as a
                                        Graphviz drawing, after the same check
    scripts/check-layers.py --self-test show that a bad include is caught

The folder graph is also checked for circles on its own, without the order,
so a circle is reported even if LAYERS were edited to allow it.
"""

import re
import sys
import tempfile
from collections import defaultdict
from pathlib import Path

LAYERS = ["base", "picture", "resources", "path", "scene", "export", "controls", "frame", "form", "view", "app", "tools"]
STANDARD_ONLY = {"base", "controls", "path"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
LINK = re.compile(r"\blumivex_(\w+)\b")


def sources(root, layer):
    folder = root / layer
    return sorted(p for p in folder.rglob("*") if p.suffix in (".h", ".cpp"))


def check_includes(root, problems, edges):
    for rank, layer in enumerate(LAYERS):
        allowed = set(LAYERS[: rank + 1])
        for path in sources(root, layer):
            text = path.read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE.finditer(text):
                kind, name = match.groups()
                line = text.count("\n", 0, match.start()) + 1
                where = f"{path.relative_to(root)}:{line}"
                if kind == "<":
                    if layer in STANDARD_ONLY and ("." in name or "/" in name or name.startswith("Q")):
                        problems.append(f"{where}: includes <{name}>, but {layer}/ uses the C++ standard library only")
                    continue
                top = name.split("/", 1)[0] if "/" in name else layer
                if top not in LAYERS:
                    continue
                edges[(layer, top)] += 1
                if top not in allowed:
                    problems.append(
                        f'{where}: includes "{name}", but {layer}/ may use only '
                        + ", ".join(f"{l}/" for l in LAYERS[: rank + 1])
                    )


def check_links(root, problems):
    for rank, layer in enumerate(LAYERS):
        cmake = root / layer / "CMakeLists.txt"
        if not cmake.exists():
            continue
        text = cmake.read_text(encoding="utf-8")
        for call in re.finditer(r"target_link_libraries\(([^)]*)\)", text):
            names = LINK.findall(call.group(1))
            for used in names[1:]:
                if used in LAYERS and LAYERS.index(used) > rank:
                    problems.append(f"{cmake.relative_to(root)}: links lumivex_{used}, a folder above {layer}/")


def find_circle(edges):
    """A list of folders that include each other in a circle, or None."""
    graph = defaultdict(set)
    for (a, b) in edges:
        if a != b:
            graph[a].add(b)
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in sorted(graph[node]):
            if state.get(nxt) == "open":
                return trail[trail.index(nxt):] + [nxt] if nxt in trail else [node, nxt]
            if nxt not in state:
                found = visit(nxt, trail + [nxt])
                if found:
                    return found
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node, [node])
            if found:
                return found
    return None


def check(root):
    problems, edges = [], defaultdict(int)
    check_includes(root, problems, edges)
    check_links(root, problems)
    circle = find_circle(edges)
    if circle:
        problems.append("the folders include each other in a circle: " + " -> ".join(circle))
    return problems, edges


def graph(edges):
    lines = ["digraph layers {", "  rankdir=BT;"]
    for (a, b), count in sorted(edges.items()):
        if a != b:
            lines.append(f'  "{a}" -> "{b}" [label="{count}"];')
    lines.append("}")
    return "\n".join(lines)


def self_test():
    """A tree with one bad include and one Qt header in a standard-only layer
    must give exactly those two problems; the same tree mended gives none."""
    with tempfile.TemporaryDirectory() as tmp:
        root = Path(tmp)
        for layer in LAYERS:
            (root / layer).mkdir()
        (root / "controls" / "Control.h").write_text('#include <vector>\n')
        (root / "frame" / "Frame.cpp").write_text('#include "controls/Control.h"\n#include "form/Form1.h"\n')
        (root / "path" / "Path.cpp").write_text("#include <QString>\n")
        (root / "form" / "Form1.h").write_text('#include "frame/Frame.h"\n')
        problems, _ = check(root)
        expected = ['frame/Frame.cpp:2: includes "form/Form1.h"', "path/Path.cpp:1: includes <QString>"]
        ok = len(problems) == 3 and all(any(p.startswith(e) for p in problems) for e in expected)
        ok = ok and any("circle" in p for p in problems)
        (root / "frame" / "Frame.cpp").write_text('#include "controls/Control.h"\n')
        (root / "path" / "Path.cpp").write_text("#include <string>\n")
        mended, _ = check(root)
        ok = ok and not mended
        print("\n".join(problems))
        print("self-test", "passed" if ok else "FAILED")
        return 0 if ok else 1


def main(argv):
    if "--self-test" in argv:
        return self_test()
    root = Path(__file__).resolve().parent.parent
    problems, edges = check(root)
    if "--graph" in argv:
        print(graph(edges))
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"layering: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    if "--graph" not in argv:
        print(f"layering: {len(LAYERS)} folders, {sum(edges.values())} includes, every one downward")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
