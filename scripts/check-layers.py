#!/usr/bin/env python3
"""Checks that every folder of the program uses only the folders below it,
and that every test, benchmark and fuzzer uses only the layers it links.

The folders are layers, lowest first (LAYERS). A file of a layer may include
headers of its own folder and of the folders listed before its own; the
folders marked standard-only may include no header but the C++ standard
library's. The library `lumivex_<folder>` may link only the libraries of
earlier folders. A folder that does not exist (yet) is skipped.

Tests (tests/), benchmarks (bench/) and fuzzers (fuzz/) are read from the
CMake calls that make them: `lumivex_add_test(NAME SOURCES ... LIBS ...)`,
`add_executable`, `add_library` and `target_link_libraries`. Each program's
sources, and the headers of tests/, bench/ or fuzz/ they include, may include
only headers of the layers the program links (`lumivex_<layer>` and, through
its links, the layers below it). A test under tests/<layer>/ may link only
lumivex_<layer> and lower layers; the tests of tests/golden, tests/e2e and
tests/package link none.

    scripts/check-layers.py             check; print each problem and exit 1
    scripts/check-layers.py --graph     print the includes between folders as a
                                        Graphviz drawing (base at the bottom),
                                        after the same check
    scripts/check-layers.py --self-test show that bad includes and links of a
                                        layer, a test and a benchmark are caught

The folder graph is also checked for circles on its own, without the order,
so a circle is reported even if LAYERS were edited to allow it.
"""

import re
import sys
import tempfile
from collections import defaultdict
from pathlib import Path

LAYERS = ["base", "picture", "resources", "path", "scene", "render", "encode", "export", "propose", "controls", "frame", "form", "view", "app",
          "tools"]
STANDARD_ONLY = {"base", "path", "controls"}
# Test folders that are no layer's: they run the built programs and link none.
TESTS_LINKING_NONE = {"golden", "e2e", "package"}
PROGRAM_FOLDERS = ["tests", "bench", "fuzz"]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
LINK = re.compile(r"^lumivex_(\w+)$")
CALL = re.compile(r"\b(\w+)\s*\(((?:[^()]|\([^()]*\))*)\)", re.S)
TOKEN = re.compile(r'"[^"]*"|[^\s"]+')
KEYWORDS = {"PRIVATE", "PUBLIC", "INTERFACE", "STATIC", "SHARED", "OBJECT", "EXCLUDE_FROM_ALL", "WIN32"}


def rank_of(layer):
    return LAYERS.index(layer)


def layer_of_link(name):
    match = LINK.match(name)
    return match.group(1) if match and match.group(1) in LAYERS else None


def sources(root, layer):
    folder = root / layer
    return sorted(p for p in folder.rglob("*") if p.suffix in (".h", ".cpp"))


def includes(path):
    """(line, kind, name) of each #include of a file."""
    text = path.read_text(encoding="utf-8", errors="replace")
    for match in INCLUDE.finditer(text):
        kind, name = match.groups()
        yield text.count("\n", 0, match.start()) + 1, kind, name


def cmake_calls(path):
    """(command, [arguments]) of each call of a CMakeLists.txt, comments left out."""
    text = "\n".join(re.sub(r'#(?![^"]*"[^"]*$).*', "", line) for line in path.read_text(encoding="utf-8").splitlines())
    for match in CALL.finditer(text):
        yield match.group(1).lower(), [t.strip('"') for t in TOKEN.findall(match.group(2))]


# ---- the layers themselves ----

def layer_links(root):
    """{layer: set of layers its library links directly}, from the layers' CMakeLists.txt."""
    links = {}
    for layer in LAYERS:
        cmake = root / layer / "CMakeLists.txt"
        if not cmake.exists():
            continue
        links[layer] = set()
        for command, args in cmake_calls(cmake):
            if command == "target_link_libraries" and args and args[0] == f"lumivex_{layer}":
                links[layer].update(l for l in map(layer_of_link, args[1:]) if l)
    return links


def closure(layers, links):
    """The given layers and every layer their libraries link, transitively."""
    seen, todo = set(), list(layers)
    while todo:
        layer = todo.pop()
        if layer not in seen:
            seen.add(layer)
            todo.extend(links.get(layer, ()))
    return seen


def check_layer_includes(root, problems, edges):
    for rank, layer in enumerate(LAYERS):
        allowed = set(LAYERS[: rank + 1])
        for path in sources(root, layer):
            for line, kind, name in includes(path):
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
                    problems.append(f'{where}: includes "{name}", but {layer}/ may use only '
                                    + ", ".join(f"{l}/" for l in LAYERS[: rank + 1]))


def check_layer_links(root, links, problems):
    for layer, used in links.items():
        for other in sorted(used):
            if rank_of(other) > rank_of(layer):
                problems.append(f"{layer}/CMakeLists.txt: lumivex_{layer} links lumivex_{other}, a folder above {layer}/")


# ---- tests, benchmarks, fuzzers ----

class Program:
    def __init__(self, name, cmake):
        self.name = name
        self.cmake = cmake          # the CMakeLists.txt that makes it
        self.sources = []           # paths
        self.links = set()          # target names
        self.include_dirs = []      # paths


def expand(value, folder, root, variables):
    value = value.replace("${PROJECT_SOURCE_DIR}", str(root)).replace("${CMAKE_SOURCE_DIR}", str(root))
    value = value.replace("${CMAKE_CURRENT_SOURCE_DIR}", str(folder))
    return variables.get(value[2:-1], []) if re.fullmatch(r"\$\{\w+\}", value) else [value]


def read_programs(root):
    """{target: Program} of every program and library made under tests/, bench/ and fuzz/."""
    programs = {}
    for top in PROGRAM_FOLDERS:
        for cmake in sorted((root / top).rglob("CMakeLists.txt")) if (root / top).is_dir() else []:
            folder = cmake.parent
            # Lists of sources taken from layer libraries, e.g.
            # foreach(library lumivex_path lumivex_frame) ... list(APPEND core_sources ...)
            variables = {}
            text = cmake.read_text(encoding="utf-8")
            for loop in re.finditer(r"foreach\s*\(\s*(\w+)\s+([^)]*)\)(.*?)endforeach", text, re.S):
                body = loop.group(3)
                gathered = re.search(r"list\s*\(\s*APPEND\s+(\w+)", body)
                if gathered and re.search(r"get_target_property\s*\([^)]*\$\{" + loop.group(1) + r"\}\s+SOURCES", body):
                    variables.setdefault(gathered.group(1), []).extend(loop.group(2).split())
            for command, args in cmake_calls(cmake):
                if command == "lumivex_add_test" and args:
                    program = programs.setdefault(args[0], Program(args[0], cmake))
                    part = None
                    for arg in args[1:]:
                        if arg in ("SOURCES", "LIBS"):
                            part = arg
                        elif part == "SOURCES":
                            program.sources += [folder / s for s in expand(arg, folder, root, variables)]
                        elif part == "LIBS":
                            program.links.add(arg)
                    program.include_dirs.append(root / "tests")
                elif command in ("add_executable", "add_library") and args:
                    program = programs.setdefault(args[0], Program(args[0], cmake))
                    for arg in args[1:]:
                        if arg in KEYWORDS:
                            continue
                        for value in expand(arg, folder, root, variables):
                            if LINK.match(value):      # a layer library's sources
                                program.links.add(value)
                            elif not value.startswith("$"):
                                program.sources.append(folder / value)
                elif command == "target_link_libraries" and args and args[0] in programs:
                    programs[args[0]].links.update(a for a in args[1:] if a not in KEYWORDS)
                elif command == "target_include_directories" and args and args[0] in programs:
                    for arg in args[1:]:
                        if arg not in KEYWORDS:
                            programs[args[0]].include_dirs += [Path(v) for v in expand(arg, folder, root, variables)]
    return programs


def linked_layers(program, programs, links, seen=None):
    """The layers a program links, through the project's own libraries too."""
    seen = seen if seen is not None else set()
    layers = set()
    for name in program.links:
        if layer_of_link(name):
            layers.add(layer_of_link(name))
        elif name in programs and name not in seen:
            seen.add(name)
            layers |= linked_layers(programs[name], programs, links, seen)
    return closure(layers, links)


def resolve(root, name, including, include_dirs):
    """The file of tests/, bench/ or fuzz/ a quoted include names, or None."""
    for folder in [including.parent, *include_dirs]:
        candidate = (folder / name).resolve()
        if candidate.is_file() and candidate.is_relative_to(root) and \
                candidate.relative_to(root).parts[0] in PROGRAM_FOLDERS:
            return candidate
    return None


def check_programs(root, links, problems, edges):
    programs = read_programs(root)
    for name, program in sorted(programs.items()):
        where_made = program.cmake.relative_to(root)
        folder = program.cmake.parent.relative_to(root)
        owner = "/".join(folder.parts[:2])
        direct = sorted(l for l in map(layer_of_link, program.links) if l)
        # What a test folder may link.
        if folder.parts[0] == "tests" and len(folder.parts) > 1:
            test_folder = folder.parts[1]
            if test_folder in TESTS_LINKING_NONE or test_folder not in LAYERS:
                for layer in direct:
                    problems.append(f"{where_made}: {name} links lumivex_{layer}, but the tests of {folder}/ "
                                    "link none of the program's libraries")
            else:
                for layer in direct:
                    if rank_of(layer) > rank_of(test_folder):
                        problems.append(f"{where_made}: {name} links lumivex_{layer}, but a test of {folder}/ may "
                                        f"link only lumivex_{test_folder} and the layers below it")
        # What its sources may include.
        allowed = linked_layers(program, programs, links)
        todo = [s.resolve() for s in program.sources if s.suffix in (".h", ".cpp")]
        done = set()
        while todo:
            path = todo.pop()
            if path in done or not path.is_file():
                continue
            done.add(path)
            for line, kind, include in includes(path):
                if kind == "<":
                    continue
                local = resolve(root, include, path, program.include_dirs)
                if local:     # a helper of tests/, bench/ or fuzz/ (tests/picture/PictureFiles.h, say)
                    todo.append(local)
                    continue
                top = include.split("/", 1)[0]
                if "/" in include and top in LAYERS:
                    edges[(owner, top)] += 1
                    if top not in allowed:
                        shown = ", ".join(f"{l}/" for l in LAYERS if l in allowed) or "no layer"
                        problems.append(f'{path.relative_to(root)}:{line}: includes "{include}", but {name} '
                                        f"({where_made}) links only {shown}")
                    continue


# ---- the whole check ----

def find_circle(edges):
    """A list of folders that include each other in a circle, or None."""
    graph = defaultdict(set)
    for (a, b) in edges:
        if a != b and a in LAYERS:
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
    links = layer_links(root)
    check_layer_includes(root, problems, edges)
    check_layer_links(root, links, problems)
    check_programs(root, links, problems, edges)
    circle = find_circle(edges)
    if circle:
        problems.append("the folders include each other in a circle: " + " -> ".join(circle))
    return problems, edges


def graph(edges):
    """Base at the bottom; tests, benchmarks and fuzzers drawn dashed above."""
    lines = ["digraph layers {", "  rankdir=BT;", "  node [shape=box];"]
    present = sorted({n for edge in edges for n in edge if n in LAYERS}, key=rank_of)
    for layer in present:
        style = ' style="rounded"' if layer in STANDARD_ONLY else ""
        lines.append(f'  "{layer}" [label="{layer}/"{style}];')
    for (a, b), count in sorted(edges.items()):
        if a == b:
            continue
        extra = ', style="dashed"' if a not in LAYERS else ""
        lines.append(f'  "{a}" -> "{b}" [label="{count}"{extra}];')
    lines.append("}")
    return "\n".join(lines)


def self_test():
    """A tree with one bad include in a layer, a Qt header in a standard-only
    layer, a circle, a bad include in a test and one in a benchmark, a test
    that links a layer above its folder and one of tests/golden that links
    any, must give exactly those problems; the same tree mended gives none."""
    with tempfile.TemporaryDirectory() as tmp:
        root = Path(tmp)
        for folder in LAYERS + ["tests/frame", "tests/path", "tests/golden", "bench"]:
            (root / folder).mkdir(parents=True)
        (root / "frame" / "CMakeLists.txt").write_text("add_library(lumivex_frame STATIC Frame.cpp)\n"
                                                       "target_link_libraries(lumivex_frame PUBLIC lumivex_path)\n")
        (root / "path" / "CMakeLists.txt").write_text("add_library(lumivex_path STATIC Path.cpp)\n"
                                                      "target_link_libraries(lumivex_path PUBLIC lumivex_base)\n")
        (root / "controls" / "Control.h").write_text("#include <vector>\n")
        (root / "frame" / "Frame.cpp").write_text('#include "controls/Control.h"\n#include "form/Form1.h"\n')
        (root / "frame" / "Frame.h").write_text("#include <QImage>\n")
        (root / "path" / "Path.cpp").write_text("#include <QString>\n")
        (root / "form" / "Form1.h").write_text('#include "frame/Frame.h"\n')
        (root / "tests" / "Fixture.h").write_text('#include "view/MainWindow.h"\n')
        (root / "tests" / "frame" / "CMakeLists.txt").write_text(
            "# a test of the frame\n"
            "lumivex_add_test(test_frame SOURCES test_frame.cpp LIBS lumivex_frame Qt6::Gui)\n")
        (root / "tests" / "frame" / "test_frame.cpp").write_text(
            '#include "frame/Frame.h"\n#include "path/Path.h"\n#include "Fixture.h"\n#include <QTest>\n')
        (root / "tests" / "path" / "CMakeLists.txt").write_text(
            "lumivex_add_test(test_path SOURCES test_path.cpp LIBS lumivex_frame)\n")
        (root / "tests" / "path" / "test_path.cpp").write_text('#include "path/Path.h"\n')
        (root / "tests" / "golden" / "CMakeLists.txt").write_text(
            "lumivex_add_test(test_golden SOURCES test_golden.cpp LIBS Qt6::Gui lumivex_base)\n")
        (root / "tests" / "golden" / "test_golden.cpp").write_text("#include <QImage>\n")
        (root / "bench" / "CMakeLists.txt").write_text(
            "add_executable(path_bench path_bench.cpp)\n"
            "target_link_libraries(path_bench PRIVATE lumivex_path)\n")
        (root / "bench" / "path_bench.cpp").write_text('#include "path/Path.h"\n#include "frame/Frame.h"\n')
        problems, _ = check(root)
        expected = ['frame/Frame.cpp:2: includes "form/Form1.h"',
                    "path/Path.cpp:1: includes <QString>",
                    "the folders include each other in a circle",
                    'tests/Fixture.h:1: includes "view/MainWindow.h", but test_frame',
                    "tests/path/CMakeLists.txt: test_path links lumivex_frame",
                    "tests/golden/CMakeLists.txt: test_golden links lumivex_base",
                    'bench/path_bench.cpp:2: includes "frame/Frame.h", but path_bench']
        print("\n".join(problems))
        ok = len(problems) == len(expected) and all(any(p.startswith(e) for p in problems) for e in expected)
        (root / "frame" / "Frame.cpp").write_text('#include "controls/Control.h"\n')
        (root / "path" / "Path.cpp").write_text("#include <string>\n")
        (root / "tests" / "Fixture.h").write_text('#include "frame/Frame.h"\n')
        (root / "tests" / "path" / "CMakeLists.txt").write_text(
            "lumivex_add_test(test_path SOURCES test_path.cpp LIBS lumivex_path)\n")
        (root / "tests" / "golden" / "CMakeLists.txt").write_text(
            "lumivex_add_test(test_golden SOURCES test_golden.cpp LIBS Qt6::Gui)\n")
        (root / "bench" / "CMakeLists.txt").write_text(
            "add_executable(path_bench path_bench.cpp)\n"
            "target_link_libraries(path_bench PRIVATE lumivex_frame)\n")
        mended, _ = check(root)
        if mended:
            print("left after mending:\n" + "\n".join(mended))
        ok = ok and not mended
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
        present = [l for l in LAYERS if (root / l).is_dir()]
        print(f"layering: {len(present)} folders and tests/, bench/, fuzz/: {sum(edges.values())} includes, "
              "every one downward")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
