#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when an #include breaks the layering HACKING.md describes, or closes a cycle.

Each product folder may include only the folders listed for it below (and itself); a file and
its *_testing.h header count as one, and no two files may include each other, directly or
through others. Tests, benchmarks and fuzz targets may include anything.
"""
import os
import re
import subprocess
import sys

MAY_INCLUDE = {
    "system": set(),
    "winapi": {"system"},
    "res": {"winapi", "system"},
    "services": {"res", "winapi", "system"},
    "settings": {"services", "res", "winapi", "system"},
    "status_texts": {"services", "res", "winapi", "system"},
    "history": {"status_texts", "settings", "services", "res", "winapi", "system"},
    "probes": {"history", "settings", "services", "res", "winapi", "system"},
    "app": {"probes", "history", "status_texts", "settings", "services", "res", "winapi",
            "system"},
}

os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
listed = subprocess.run(
    ["git", "ls-files", "--cached", "--others", "--exclude-standard", "*.h", "*.cpp"],
    capture_output=True, text=True, check=True).stdout.split()
sources = [f for f in listed if f.split("/")[0] in MAY_INCLUDE and os.path.exists(f)]


def unit(path):
    return re.sub(r"_testing$", "", os.path.splitext(path)[0])


problems = []
edges = {}
for source in sources:
    with open(source, encoding="utf-8") as text:
        for included in re.findall(r'^#include "([^"]+)"', text.read(), re.M):
            if not os.path.exists(included):
                continue  # generated into the build folder
            folder, target = source.split("/")[0], included.split("/")[0]
            if target != folder and target not in MAY_INCLUDE[folder]:
                problems.append(f"{source}: {folder}/ may not include {included}")
            if unit(included) != unit(source):
                edges.setdefault(unit(source), set()).add(unit(included))

# Cycles: any unit that reaches itself again.
state = {}
stack = []


def visit(node):
    state[node] = "open"
    stack.append(node)
    for nxt in sorted(edges.get(node, ())):
        if state.get(nxt) == "open":
            problems.append("include cycle: " + " -> ".join(stack[stack.index(nxt):] + [nxt]))
        elif nxt not in state:
            visit(nxt)
    stack.pop()
    state[node] = "done"


for start in sorted(edges):
    if start not in state:
        visit(start)

for problem in problems:
    print(problem, file=sys.stderr)
sys.exit(1 if problems else 0)
