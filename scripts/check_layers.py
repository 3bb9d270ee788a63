#!/usr/bin/env python3
"""Checks the #include lines of the program against its layers.

Every folder of sources is one library (obravik_layer in the top
CMakeLists.txt and hosts/hosts.cmake) that links the libraries below it; a file
may include only files of its own folder and of the folders its library links,
directly or through others.  A file and its header (same name, .cpp and .h)
are one unit, and no two units may include each other, directly or round a
longer loop (a header without a source file of its own declares types or
functions defined elsewhere, and is no unit).

Usage: check_layers.py SOURCE_DIR      (exit 0 when clean, 1 with the faults)
"""

import os
import re
import sys

# Folders whose library is not an obravik_layer call: the window host (its
# objects become both a static library and a loadable module), the modules of
# the animated sweep and the figures, the tools, and the front end, which
# builds the hosts over the whole program (its files make two executables,
# the batch front end obravik and the full one; the folder may use what
# either links).
FRONT_TARGETS = ("obravik", "obravik-full")
EXTRA_FOLDERS = {
    "hosts/sdl": "obravik_host_sdl",
    "hosts/gif": "obravik-gif",
    "hosts/figure": "obravik-figure",
    "tools": "obravik-snapshot-png",
    "python": "obravik_python",  # the Python module (python/python.cmake)
    "tools/psweep.cpp": "obravik-psweep",  # a file with a library of its own
    "hosts/front": "obravik-front",
    "hosts/web": "obravik_host_web",
    "hosts/text_screen": "obravik_host_text_screen",
}
# Folders that use another's declarations without linking it: the shared host
# code reads the machine's screen (its types only), the GIF and figure modules
# take the services' picture types (the figure module also the core's scene), and the front end opens the window module
# by the entry points its header declares.
HEADERS_ONLY = {
    "hosts/shared": {"platform"},
    "hosts/gif": {"platform", "services"},
    "hosts/figure": {"platform", "services", "core"},
    "hosts/front": {"hosts/sdl"},
    # The text screen reads the machine's screen memory (its types only).
    "hosts/text_screen": {"platform", "services", "hosts/shared"},
}
# CMake files that declare libraries: the top one, the hosts, and the web
# page's (read when present; the page's front end is the target obravik too).
CMAKE_FILES = ("CMakeLists.txt", os.path.join("hosts", "hosts.cmake"), os.path.join("hosts", "web", "keys.cmake"),
               os.path.join("hosts", "web", "web.cmake"), os.path.join("python", "python.cmake"))
SOURCE_FOLDERS = ["program", "batch", "core", "platform", "services", "hosts", "tools", "python"]
SOURCE_SUFFIXES = (".cpp", ".h")


def cmake_calls(text, command):
    """The argument lists of every call of command in a CMake text."""
    text = re.sub(r"#[^\n]*", "", text)
    for m in re.finditer(r"\b" + re.escape(command) + r"\s*\(([^)]*)\)", text):
        yield m.group(1).split()


def read_layers(root):
    folder_of = {}  # library -> folder
    links = {}  # library -> libraries it links
    for name in CMAKE_FILES:
        if not os.path.exists(os.path.join(root, name)):
            continue
        with open(os.path.join(root, name), encoding="utf-8") as f:
            text = f.read()
        for args in cmake_calls(text, "obravik_layer"):
            if len(args) >= 2 and not args[0].startswith("$"):
                folder_of[args[0]] = args[1]
                links.setdefault(args[0], set()).update(a for a in args[2:] if a.startswith("obravik"))
        for args in cmake_calls(text, "target_link_libraries"):
            if args:
                target = "obravik-full" if args[0] == "${OBRAVIK_FULL_TARGET}" else args[0]
                links.setdefault(target, set()).update(
                    a for a in args[1:] if a.startswith("obravik") and a != target)
    for folder, library in EXTRA_FOLDERS.items():
        folder_of[library] = folder
    front = links.setdefault("obravik-front", set())
    for target in FRONT_TARGETS:
        front.update(links.get(target, ()))
    # A library built from another's objects stands on what that one links.
    for library in list(links):
        if library.endswith("_objects"):
            owner = library[: -len("_objects")]
            links.setdefault(owner, set()).update(links[library])
    return folder_of, links


def reachable(links, start):
    seen, todo = set(), [start]
    while todo:
        lib = todo.pop()
        for dep in links.get(lib, ()):
            if dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen


def source_files(root):
    for top in SOURCE_FOLDERS:
        for dirpath, _, names in os.walk(os.path.join(root, top)):
            for n in sorted(names):
                if n.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(dirpath, n), root).replace(os.sep, "/")


def folder_for(path, folders):
    best = None
    for f in folders:
        if (path == f or path.startswith(f + "/")) and (best is None or len(f) > len(best)):
            best = f
    return best


def strongly_connected(graph):
    """Tarjan's components of size above one, each sorted."""
    index, low, stack, on_stack, out = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        work = [(v, iter(sorted(graph.get(v, ()))))]
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        while work:
            node, it = work[-1]
            advanced = False
            for w in it:
                if w not in index:
                    index[w] = low[w] = counter[0]
                    counter[0] += 1
                    stack.append(w)
                    on_stack.add(w)
                    work.append((w, iter(sorted(graph.get(w, ())))))
                    advanced = True
                    break
                if w in on_stack:
                    low[node] = min(low[node], index[w])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                comp = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    comp.append(w)
                    if w == node:
                        break
                if len(comp) > 1:
                    out.append(sorted(comp))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return out


def check(root):
    folder_of, links = read_layers(root)
    library_of = {folder: lib for lib, folder in folder_of.items()}
    folders = list(library_of)
    faults = []
    units = {}
    files = list(source_files(root))
    present = set(files)
    with_code = {os.path.splitext(p)[0] for p in files if p.endswith(".cpp")}
    include = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
    for path in files:
        own = folder_for(path, folders)
        if own is None:
            faults.append(f"{path}: in no folder of a library")
            continue
        allowed = {own} | {folder_of[l] for l in reachable(links, library_of[own]) if l in folder_of}
        allowed |= HEADERS_ONLY.get(own, set())
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = f.read()
        unit = os.path.splitext(path)[0]
        units.setdefault(unit, set())
        for target in include.findall(text):
            if target not in present:
                continue  # a system or generated header
            theirs = folder_for(target, folders)
            if theirs not in allowed:
                faults.append(f"{path}: includes {target}, but {library_of[own]} does not link "
                              f"{library_of.get(theirs, theirs)}")
            other = os.path.splitext(target)[0]
            if other != unit and other in with_code:
                units[unit].add(other)
    for comp in strongly_connected(units):
        faults.append("include cycle between " + ", ".join(comp))
    return faults


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    faults = check(sys.argv[1])
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
