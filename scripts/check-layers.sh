#!/bin/sh
# Checks the folder layering of the product sources (tests/, fuzz/ and the
# benchmark folders are left out). Each folder has a rank; a file may include
# its own folder, a lower rank, or a folder of the same rank as long as no
# cycle between folders follows. Prints every include that runs up or closes
# a cycle as "file:line: from -> to (...)" and fails; silent otherwise.
#   core 0 | capture network report screening update standin resources 1
#   dialogs 2 | mainwindow 3 | app 4
# A source file in a folder without a rank fails too: give the folder one here.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
exec python3 - "$top" <<'EOF'
import os
import re
import sys

top = sys.argv[1]
RANKS = {"core": 0,
         "capture": 1, "network": 1, "report": 1, "screening": 1,
         "update": 1, "standin": 1, "resources": 1,
         "dialogs": 2, "mainwindow": 3, "app": 4}
SKIP_TOP = {"tests", "fuzz", "build", "scripts", "cmake", "docs"}
SOURCE = (".c", ".cc", ".cpp", ".h", ".hpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/')

faults = []
edges = {}  # (from, to) -> [(file, line)] between different folders

for name in sorted(os.listdir(top)):
    folder = os.path.join(top, name)
    if name.startswith(".") or name.startswith("build") or name in SKIP_TOP or not os.path.isdir(folder):
        continue
    for root, dirs, files in os.walk(folder):
        dirs[:] = sorted(d for d in dirs if d != "benchmark")
        for f in sorted(files):
            if not f.endswith(SOURCE):
                continue
            path = os.path.join(root, f)
            rel = os.path.relpath(path, top)
            if name not in RANKS:
                faults.append("%s: folder %s has no rank" % (rel, name))
                continue
            with open(path, encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    m = INCLUDE.match(line)
                    if not m or m.group(1) not in RANKS or m.group(1) == name:
                        continue
                    to = m.group(1)
                    if RANKS[to] > RANKS[name]:
                        faults.append("%s:%d: %s -> %s (rank %d -> %d: runs up)"
                                      % (rel, number, name, to, RANKS[name], RANKS[to]))
                    else:
                        edges.setdefault((name, to), []).append((rel, number))

# Folders that reach each other through includes form a cycle.
reach = {a: {b for (x, b) in edges if x == a} for a in RANKS}
changed = True
while changed:
    changed = False
    for a in reach:
        more = set().union(*(reach[b] for b in reach[a])) - reach[a] if reach[a] else set()
        if more:
            reach[a] |= more
            changed = True
for (a, b), places in sorted(edges.items()):
    if a in reach[b]:
        for rel, number in places:
            faults.append("%s:%d: %s -> %s (folder cycle: %s leads back to %s)" % (rel, number, a, b, b, a))

for fault in faults:
    print(fault)
if faults:
    print("check-layers: %d include(s) against the folder layers" % len(faults), file=sys.stderr)
    sys.exit(1)
EOF
