#!/usr/bin/env python3
"""Draws which folder of Velko includes which, from the #include lines.

    scripts/depgraph.py                 prints the graph (Graphviz DOT)
    scripts/depgraph.py --write         writes docs/dependencies.dot and,
                                        where Graphviz is installed, .svg
    scripts/depgraph.py --check         fails when docs/dependencies.dot is
                                        not what the sources give

An edge A -> B says that a file in A includes a header of B. Platform
folders that include each other are drawn in red: each is a cycle to break.
The application's folders call one another directly (the store owns the
windows, a note calls the store back), so cycles there are by design.
"""
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
APP = ["app", "store", "note", "notelist", "find", "output", "resources"]
PLATFORM = ["kernel", "frame", "controls", "menus", "dialogs", "shell", "x11", "automation", "setup"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    """The node a repository-relative path belongs to, or None."""
    parts = path.split("/")
    if parts[0] in APP:
        return parts[0]
    if parts[0] == "platform":
        if len(parts) == 2:
            return "platform"          # the API headers at its root
        if parts[1] in PLATFORM:
            return "platform/" + parts[1]
    return None


def resolve(including, name):
    """The repository-relative file an include names, as the build finds it."""
    here = os.path.dirname(including)
    for base in (here, "", "platform"):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(os.path.join(ROOT, candidate)):
            return candidate
    return None


def edges():
    found = set()
    for top in APP + ["platform"]:
        for dirpath, _, files in os.walk(os.path.join(ROOT, top)):
            for f in files:
                if not f.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(dirpath, f), ROOT)
                source = folder_of(path)
                with open(os.path.join(ROOT, path), encoding="utf-8") as text:
                    for name in INCLUDE.findall(text.read()):
                        target = resolve(path, name)
                        sink = folder_of(target) if target else None
                        if source and sink and sink != source:
                            found.add((source, sink))
    return found


def dot():
    found = edges()
    lines = ["// Drawn by scripts/depgraph.py from the #include lines; do not edit.",
             "digraph velko {", "  rankdir=TB;", "  node [shape=box, fontname=\"DejaVu Sans\"];"]
    lines.append("  subgraph cluster_app { label=\"application\"; "
                 + " ".join('"%s";' % n for n in APP) + " }")
    lines.append("  subgraph cluster_platform { label=\"platform\"; \"platform\"; "
                 + " ".join('"platform/%s";' % n for n in PLATFORM) + " }")
    for a, b in sorted(found):
        cycle = (b, a) in found and a.startswith("platform/") and b.startswith("platform/")
        lines.append('  "%s" -> "%s"%s;' % (a, b, " [color=red]" if cycle else ""))
    lines.append("}")
    return "\n".join(lines) + "\n"


def main():
    target = os.path.join(ROOT, "docs", "dependencies.dot")
    text = dot()
    if "--check" in sys.argv:
        with open(target, encoding="utf-8") as f:
            if f.read() != text:
                sys.stderr.write("docs/dependencies.dot is stale: run scripts/depgraph.py --write\n")
                return 1
        return 0
    if "--write" in sys.argv:
        with open(target, "w", encoding="utf-8") as f:
            f.write(text)
        if shutil.which("dot"):
            subprocess.run(["dot", "-Tsvg", target, "-o", target[:-4] + ".svg"], check=True)
        return 0
    sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
