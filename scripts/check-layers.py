#!/usr/bin/env python3
"""Checks that every folder of the program uses only the folders its row of
USES names, and that every test, benchmark and fuzzer uses only the layers it
links.

The folders are layers; USES says, for each, which other layers it may use,
in full (nothing is allowed through another layer's row). A file of a layer
may include headers of its own folder and of the folders of its row; the
folders marked standard-only may include no header but the C++ standard
library's. The library `lumivex_<folder>` may link only libraries of its row,
and what they link in turn must stay within the row too. The rows must give
an order (no layer may use, through any chain, a layer that uses it); the
order of LAYERS below is that order. A folder that does not exist (yet) is
skipped.

Tests (tests/), benchmarks (bench/) and fuzzers (fuzz/) are read from the
CMake calls that make them: `lumivex_add_test(NAME SOURCES ... LIBS ...)`,
`add_executable`, `add_library` and `target_link_libraries`. Each program's
sources, and the headers of tests/, bench/ or fuzz/ they include, may include
only headers of the layers the program links (`lumivex_<layer>` and, through
its links, the layers it links). A test under tests/<layer>/ tests that layer:
it links lumivex_<layer> and otherwise only libraries of the layer's row, and
when the files of its own folder (and of tests/ itself) include any layer's
header, one is of <layer>. The tests of tests/golden, tests/e2e and
tests/package link none.

    scripts/check-layers.py             check; print each problem and exit 1
    scripts/check-layers.py --graph     print the includes between folders as a
                                        Graphviz drawing (base at the bottom),
                                        after the same check
    scripts/check-layers.py --table     print the table of uses (USES)
    scripts/check-layers.py --self-test show that bad includes and links of a
                                        layer, a test and a benchmark are caught

The folder graph is also checked for circles on its own, so a circle is
reported even if USES were edited to allow it.
"""

import re
import sys
import tempfile
from collections import defaultdict
from pathlib import Path

# Which layers each layer may use (include and link), in full. Lowest first.
USES = {
    "base": set(),
    "picture": {"base"},
    "resources": {"base"},
    "path": {"base"},
    "scene": {"base", "picture", "path"},
    "render": {"base", "picture", "path", "scene"},
    "encode": {"base", "path"},
    "export": {"base", "picture", "resources", "path", "scene", "render", "encode"},
    "propose": {"base", "picture", "path", "scene", "render"},
    "story": {"base", "picture", "resources", "path", "scene", "render", "encode", "export", "propose"},
    "controls": {"base", "path"},
    "frame": {"base", "picture", "resources", "path", "scene", "controls"},
    "form": {"base", "picture", "resources", "path", "scene", "controls", "frame"},
    "view": {"base", "picture", "resources", "path", "scene", "render", "encode", "export", "propose", "story", "controls",
             "frame", "form"},
    "app": {"base", "picture", "resources", "path", "scene", "render", "encode", "export", "propose", "story", "controls",
            "frame", "form", "view"},
    "tools": {"base", "resources"},
}
LAYERS = list(USES)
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


def shown(layers):
    return ", ".join(f"{l}/" for l in LAYERS if l in layers) or "no layer"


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
    for layer in LAYERS:
        allowed = USES[layer] | {layer}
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
                                    + shown(USES[layer]))


def check_layer_links(root, links, problems):
    for layer, used in links.items():
        for other in sorted(used):
            if other not in USES[layer]:
                problems.append(f"{layer}/CMakeLists.txt: lumivex_{layer} links lumivex_{other}, but {layer}/ may use "
                                f"only {shown(USES[layer])}")
        for other in sorted(closure(used, links) - used - USES[layer]):
            problems.append(f"{layer}/CMakeLists.txt: lumivex_{layer} links lumivex_{other} through its libraries, "
                            f"but {layer}/ may use only {shown(USES[layer])}")


def check_table(problems):
    """The rows give an order: no layer uses, through any chain, itself; and
    LAYERS lists each layer after every layer of its row."""
    for layer in LAYERS:
        if layer in closure(USES[layer], USES):
            problems.append(f"USES: {layer}/ uses itself through the layers of its row")
        for other in sorted(USES[layer]):
            if other not in USES:
                problems.append(f"USES: {layer}/ uses {other}/, which is no layer")
            elif rank_of(other) > rank_of(layer):
                problems.append(f"USES: {layer}/ uses {other}/, listed after it")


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
        # What a test folder may link: the layer it tests and that layer's row.
        if folder.parts[0] == "tests" and len(folder.parts) > 1:
            test_folder = folder.parts[1]
            if test_folder in TESTS_LINKING_NONE or test_folder not in LAYERS:
                for layer in direct:
                    problems.append(f"{where_made}: {name} links lumivex_{layer}, but the tests of {folder}/ "
                                    "link none of the program's libraries")
            else:
                if test_folder not in direct:
                    problems.append(f"{where_made}: {name} links no lumivex_{test_folder}, but a test of {folder}/ "
                                    f"tests {test_folder}/")
                for layer in direct:
                    if layer != test_folder and layer not in USES[test_folder]:
                        problems.append(f"{where_made}: {name} links lumivex_{layer}, but a test of {folder}/ may "
                                        f"link only lumivex_{test_folder} and the layers of its row: "
                                        f"{shown(USES[test_folder])}")
        # What its sources may include.
        allowed = linked_layers(program, programs, links)
        todo = [s.resolve() for s in program.sources if s.suffix in (".h", ".cpp")]
        done = set()
        own_layers = set()   # the layers the files of its own folder (and of tests/) include
        own_folders = {program.cmake.parent.resolve(), (root / "tests").resolve()}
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
                    if path.parent in own_folders:
                        own_layers.add(top)
                    if top not in allowed:
                        problems.append(f'{path.relative_to(root)}:{line}: includes "{include}", but {name} '
                                        f"({where_made}) links only {shown(allowed)}")
                    continue
        # A test of tests/<layer>/ that includes layers' headers includes its layer's.
        if folder.parts[0] == "tests" and len(folder.parts) > 1 and folder.parts[1] in LAYERS \
                and own_layers and folder.parts[1] not in own_layers:
            problems.append(f"{where_made}: {name} includes headers of {shown(own_layers)} but none of "
                            f"{folder.parts[1]}/: it is a test of another layer")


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
    check_table(problems)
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
    """A tree with one bad include in a layer, an include of a lower layer
    that is not in the layer's row, a library that links outside its row, a
    Qt header in a standard-only layer, a circle, a bad include in a test and
    one in a benchmark, a test that links a layer above its folder and not
    its own, a test of another layer in a folder, and one of tests/golden
    that links any, must give exactly those problems; the same tree mended
    gives none."""
    with tempfile.TemporaryDirectory() as tmp:
        root = Path(tmp)
        for folder in LAYERS + ["tests/frame", "tests/path", "tests/render", "tests/golden", "bench"]:
            (root / folder).mkdir(parents=True)
        # encode/ sits above scene/ and render/ in the order, but its row
        # names neither: what a frame shows is no concern of the encoder.
        (root / "encode" / "Writer.h").write_text('#include "path/Path.h"\n#include "scene/Scene.h"\n')
        (root / "propose" / "CMakeLists.txt").write_text("add_library(lumivex_propose STATIC Propose.cpp)\n"
                                                         "target_link_libraries(lumivex_propose PUBLIC lumivex_export)\n")
        (root / "tests" / "render" / "CMakeLists.txt").write_text(
            "lumivex_add_test(test_timeline SOURCES test_timeline.cpp LIBS lumivex_render lumivex_path)\n")
        (root / "tests" / "render" / "test_timeline.cpp").write_text('#include "path/Path.h"\n')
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
                    'encode/Writer.h:2: includes "scene/Scene.h"',
                    "propose/CMakeLists.txt: lumivex_propose links lumivex_export",
                    "tests/render/CMakeLists.txt: test_timeline includes headers of path/ but none of render/",
                    "tests/path/CMakeLists.txt: test_path links no lumivex_path",
                    "path/Path.cpp:1: includes <QString>",
                    "the folders include each other in a circle",
                    'tests/Fixture.h:1: includes "view/MainWindow.h", but test_frame',
                    "tests/path/CMakeLists.txt: test_path links lumivex_frame",
                    "tests/golden/CMakeLists.txt: test_golden links lumivex_base",
                    'bench/path_bench.cpp:2: includes "frame/Frame.h", but path_bench']
        print("\n".join(problems))
        ok = len(problems) == len(expected) and all(any(p.startswith(e) for p in problems) for e in expected)
        (root / "frame" / "Frame.cpp").write_text('#include "controls/Control.h"\n')
        (root / "encode" / "Writer.h").write_text('#include "path/Path.h"\n')
        (root / "propose" / "CMakeLists.txt").write_text("add_library(lumivex_propose STATIC Propose.cpp)\n"
                                                         "target_link_libraries(lumivex_propose PUBLIC lumivex_render)\n")
        (root / "tests" / "render" / "test_timeline.cpp").write_text('#include "render/Timeline.h"\n')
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
    if "--table" in argv:
        for layer in LAYERS:
            print(f"{layer + '/':11} uses {shown(USES[layer])}")
        return 0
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
              "every one within its layer's row")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
